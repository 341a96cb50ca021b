// What the built library draws, checked through properties of whole frames.
#include <gtest/gtest.h>

#include <algorithm>

#include "FlowFixture.h"

namespace {

using namespace orv::test;

struct Coverage {
    int outsideDrawn = 0;  // pixels away from the figure that are not transparent black
    int insideDrawn = 0;   // pixels well inside the figure with any coverage
    int invalid = 0;       // colour above coverage
};

Coverage Measure(const host::Picture& output) {
    Coverage c;
    for (std::uint32_t y = 0; y < output.height; ++y) {
        for (std::uint32_t x = 0; x < output.width; ++x) {
            const std::uint8_t* p = output.Pixel(x, y);
            const bool any = p[0] || p[1] || p[2] || p[3];
            if (std::max({p[0], p[1], p[2]}) > p[3]) ++c.invalid;
            if (InsideFigure(x, y, output.width, output.height, 0.3f)) {
                c.insideDrawn += p[3] > 0;
            } else if (!InsideFigure(x, y, output.width, output.height, -0.3f)) {
                c.outsideDrawn += any;
            }
        }
    }
    return c;
}

TEST_F(FlowInstanceTest, StrandsStayOnThePersonAsValidPremultipliedColour) {
    auto instance = MakeInstance();
    ASSERT_NE(instance, nullptr);
    const Coverage c = Measure(Render(*instance, KeyedFigure(320, 180), 4));
    EXPECT_EQ(c.outsideDrawn, 0);
    EXPECT_GT(c.insideDrawn, 200);
    EXPECT_EQ(c.invalid, 0);
    Release(instance);
}

TEST_F(FlowInstanceTest, FullFrameScopeCoversTheWholeFrame) {
    auto instance = MakeInstance();
    ASSERT_NE(instance, nullptr);
    std::string error;
    ASSERT_TRUE(instance->SetParameter("Scope", 0.0f, &error)) << error;
    const Coverage c = Measure(Render(*instance, KeyedFigure(320, 180), 4));
    EXPECT_GT(c.outsideDrawn, 2000);
    EXPECT_EQ(c.invalid, 0);
    Release(instance);
}

TEST_F(FlowInstanceTest, HalfRenderScaleDrawsThroughTheScaledTargetAndBlit) {
    auto instance = MakeInstance();
    ASSERT_NE(instance, nullptr);
    std::string error;
    ASSERT_TRUE(instance->SetParameter("Render_Scale", 3.0f, &error)) << error;
    const Coverage c = Measure(Render(*instance, KeyedFigure(320, 180), 4));
    EXPECT_EQ(c.outsideDrawn, 0);
    EXPECT_GT(c.insideDrawn, 200);
    EXPECT_EQ(c.invalid, 0);
    Release(instance);
}

TEST_F(FlowInstanceTest, SameHostTimesGiveIdenticalFrames) {
    const host::Picture figure = KeyedFigure(320, 180);
    auto first = MakeInstance();
    ASSERT_NE(first, nullptr);
    const host::Picture a = Render(*first, figure, 5);
    Release(first);
    auto second = MakeInstance();
    ASSERT_NE(second, nullptr);
    const host::Picture b = Render(*second, figure, 5);
    Release(second);
    EXPECT_EQ(a.rgba, b.rgba);
}

}  // namespace
