// Inertia prefilter: nine golden-angle taps, the centre weighted twice, x scaled by aspYX.
#include "PassTest.h"

namespace passtest {
namespace {

constexpr int kW = 128;
constexpr int kH = 64;

// The mean tap offset in uv; on a linear ramp the filter shifts the value by exactly this.
std::pair<float, float> MeanTapOffset(float aspYX) {
    float sumX = 0;
    float sumY = 0;
    float weight = 0;
    for (int k = 0; k < 9; ++k) {
        const float angle = 2.39996f * k;
        const float radius = k == 0 ? 0.0f : 0.04f * std::sqrt(k / 8.0f);
        const float w = k == 0 ? 2.0f : 1.0f;
        sumX += w * std::cos(angle) * radius * aspYX;
        sumY += w * std::sin(angle) * radius;
        weight += w;
    }
    EXPECT_EQ(weight, 10.0f);
    return {sumX / weight, sumY / weight};
}

using InertiaPassTest = PassTest;

TEST_F(InertiaPassTest, LowPassKeepsAFlatDisplacement) {
    const auto out = Run(Program(orv::glsl::inertia_frag), kW, kH, {{"aspYX", {0.5625f}}},
                         {{"physTex", Fill(kW, kH, {3, -2, 0.05f, -0.02f}).name}});
    for (const auto& [x, y] : {std::pair{0, 0}, {64, 32}, {kW - 1, kH - 1}}) {
        EXPECT_NEAR(out.at(x, y, 0), 0.05f, 1e-6f);
        EXPECT_NEAR(out.at(x, y, 1), -0.02f, 1e-6f);
        EXPECT_EQ(out.at(x, y, 2), 0.0f);
        EXPECT_EQ(out.at(x, y, 3), 1.0f);
    }
}

TEST_F(InertiaPassTest, TapsFollowTheSpiralAndAspect) {
    // Displacement equal to the texel position in uv: bilinear sampling reproduces it exactly
    // away from the borders.
    const auto ramp = FromFunction(kW, kH, [](int x, int y) {
        return Colour{0, 0, (x + 0.5f) / kW, (y + 0.5f) / kH};
    });
    for (float aspYX : {1.0f, 0.5625f, 1.7778f}) {
        SCOPED_TRACE(::testing::Message() << "aspYX " << aspYX);
        const auto [shiftX, shiftY] = MeanTapOffset(aspYX);
        const auto out =
            Run(Program(orv::glsl::inertia_frag), kW, kH, {{"aspYX", {aspYX}}}, {{"physTex", ramp.name}});
        for (const auto& [x, y] : {std::pair{64, 32}, {40, 20}, {90, 40}}) {
            EXPECT_NEAR(out.at(x, y, 0), (x + 0.5f) / kW + shiftX, 2e-5f);
            EXPECT_NEAR(out.at(x, y, 1), (y + 0.5f) / kH + shiftY, 2e-5f);
        }
    }
}

}  // namespace
}  // namespace passtest
