// What the built library draws, checked through properties of whole frames.
#include <gtest/gtest.h>

#include <algorithm>

#include "FlowFixture.h"

namespace {

using namespace orv::test;

// Colour validity across settings is FlowBehaviourTest's table; these are the places drawn.
struct Coverage {
    int outsideDrawn = 0;  // pixels away from the figure that are not transparent black
    int insideDrawn = 0;   // pixels well inside the figure with any coverage
};

// Two regions with an uncounted band between them: well inside is margin 0.3, away is beyond
// margin −0.3, about 1.14 of each semi-axis.
Coverage Measure(const host::Picture& output) {
    Coverage c;
    for (std::uint32_t y = 0; y < output.height; ++y) {
        for (std::uint32_t x = 0; x < output.width; ++x) {
            const std::uint8_t* p = output.Pixel(x, y);
            if (InsideFigure(x, y, output.width, output.height, 0.3f)) {
                c.insideDrawn += p[3] > 0;
            } else if (!InsideFigure(x, y, output.width, output.height, -0.3f)) {
                // Any non-zero channel counts, so colour with zero alpha also counts as drawn.
                c.outsideDrawn += p[0] || p[1] || p[2] || p[3];
            }
        }
    }
    return c;
}

TEST_F(FlowInstanceTest, StrandsStayOnThePersonUnlessTheScopeIsTheFullFrame) {
    struct Case {
        const char* name;
        const char* parameter;  // null: defaults
        float value;
        bool fullFrame;
    };
    const Case cases[] = {
        {"defaults", nullptr, 0.0f, false},
        {"half render scale, through the scaled target and the blit", "Render_Scale", 3.0f, false},
        {"full frame", "Scope", 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto instance = MakeInstance();
        ASSERT_NE(instance, nullptr);
        std::string error;
        if (c.parameter != nullptr) {
            ASSERT_TRUE(instance->SetParameter(c.parameter, c.value, &error)) << error;
        }
        // The default instance size, 320 × 180, matches the figure; four frames from 1/60 s.
        const Coverage coverage = Measure(Render(*instance, KeyedFigure(320, 180), 4));
        if (c.fullFrame) {
            // Full-frame scope must draw over 2000 pixels away from the figure; every other case
            // draws none there and over 200 well inside.
            EXPECT_GT(coverage.outsideDrawn, 2000);
        } else {
            EXPECT_EQ(coverage.outsideDrawn, 0);
            EXPECT_GT(coverage.insideDrawn, 200);
        }
        Release(instance);
    }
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
    // Two fresh instances given the same five host times must give byte-identical outputs.
    EXPECT_EQ(a.rgba, b.rgba);
}

}  // namespace
