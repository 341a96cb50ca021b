/*
 * Checks the pure arithmetic of the effect pipeline with case tables of inputs and exact results.
 * It covers how the resolution option and host size give the render scale and size, the shape of
 * the field grid, when an output counts as large, and how frame steps become clamped intervals. It
 * also covers the time-based stabiliser and trail rates, the bar clock, and the sizes of the
 * pre-pass and memory textures.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PipelineMath.h"

namespace {

using namespace orv::fx;

TEST(RenderScale, OptionOrAutomaticScaleGivesTheRenderSize) {
    struct Case {
        float option;
        int width, height;
        float scale;
        int renderWidth, renderHeight;
    };
    // Option 3 gives half scale and option 2 three quarters. Option 0 is automatic, and its cases
    // fit sqrt(3840·2160 / host pixels): 5120x2880 gives sqrt(0.5625) = 0.75. Unknown options and
    // NaN give 1. Each render side is at least 16, so 20x10 at half scale (10x5) becomes 16x16.
    const Case cases[] = {
        {3, 1920, 1080, 0.5f, 960, 540},
        {2, 1920, 1080, 0.75f, 1440, 810},
        {1, 5120, 2880, 1.0f, 5120, 2880},
        {0, 3840, 2160, 1.0f, 3840, 2160},
        {0, 5120, 2880, 0.75f, 3840, 2160},
        {0, 4096, 2160, 1.0f, 4096, 2160},  // sqrt(0.9375) is above 0.92
        {7, 1920, 1080, 1.0f, 1920, 1080},
        {NAN, 1920, 1080, 1.0f, 1920, 1080},
        {3, 20, 10, 0.5f, 16, 16},  // each side at least 16
        {0, 0, 0, 1.0f, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << " " << c.width << "x" << c.height);
        const float scale = RenderScale(c.option, c.width, c.height);
        EXPECT_NEAR(scale, c.scale, 1e-6);
        const Size size = RenderSize(c.width, c.height, scale);
        EXPECT_EQ(size.width, c.renderWidth);
        EXPECT_EQ(size.height, c.renderHeight);
    }
}

TEST(FieldGrid, KeepsTheHostAspectAndNeverGrowsPastAPortraitGrid) {
    struct Case {
        int hostWidth, hostHeight;
        int width, height;
    };
    // The width is 480 unless the host is taller than 9:16, and the height follows the host aspect
    // with truncation. For example, 1080x1920 gives 480·1920/1080 = 853.3, so 853. Taller hosts
    // cap the height at 854 and scale the width: 100x1080 gives 79.07, so 79. No side falls below
    // 16, so 4000x10 gets height 16. A 0x0 host gets a 480x480 square.
    const Case cases[] = {
        {1920, 1080, 480, 270}, {1080, 1920, 480, 853},  // landscape and 9:16 portrait: 480 wide
        {1024, 768, 480, 360},  {0, 0, 480, 480},       {4000, 10, 480, 16},
        {100, 1080, 79, 854},   {32, 1080, 25, 854},  // taller than 9:16: the height is capped
        {20, 1080, 16, 854},    {1, 1080, 16, 854},     {1, 8192, 16, 854},
        {1080, 1, 480, 16},     {1, 1, 480, 480},       {8192, 8192, 480, 480},
    };
    for (const Case& c : cases) {
        const Size size = FieldSize(c.hostWidth, c.hostHeight);
        EXPECT_EQ(size.width, c.width) << c.hostWidth << "x" << c.hostHeight;
        EXPECT_EQ(size.height, c.height) << c.hostWidth << "x" << c.hostHeight;
    }
}

TEST(LargeOutput, NeedsGenericInertiaAndMoreThanFourMillionPixels) {
    // 2560x1600 is 4,096,000 pixels, above four million. 2560x1440 (3,686,400 pixels) and
    // 2000x2000 (exactly 4,000,000) are not. Without generic inertia, no size counts as large.
    EXPECT_TRUE(IsLargeOutput(true, {2560, 1600}));
    EXPECT_FALSE(IsLargeOutput(true, {2560, 1440}));
    EXPECT_FALSE(IsLargeOutput(true, {2000, 2000}));
    EXPECT_TRUE(IsLargeOutput(true, {4000001, 1}));
    EXPECT_FALSE(IsLargeOutput(false, {2560, 1600}));
}

TEST(FrameInterval, IsClampedAndFallsBackToASixtiethWithoutAValidStep) {
    struct Step {
        double step;
        float interval;
    };
    const Step steps[] = {
        {0.03, 1 / 60.0f},  // a restart ignores the step
        {0.001, 1 / 240.0f},
        {0.2, 1 / 15.0f},
        {-0.1, 1 / 60.0f},          // backwards
        {0.0, 1 / 60.0f},           // repeated
        {std::nan(""), 1 / 60.0f},  // no step
        {0.02, 0.02f},
    };
    // The first call sees restart as true, ignores its 0.03 step, returns 1/60 and clears the
    // flag, which is checked after every call. Later steps are clamped to 1/240..1/15. Negative,
    // zero and NaN steps give 1/60, and 0.02 passes unchanged.
    bool restart = true;
    for (const Step& step : steps) {
        EXPECT_NEAR(NextFrameInterval(restart, step.step), step.interval, 1e-6) << step.step;
        EXPECT_FALSE(restart);
    }
}

TEST(TimeBasedRates, StabiliserFollowsTheSameAmountPerSecondAtAnyFrameRate) {
    EXPECT_NEAR(1.0f - StabiliserFollow(0.8f, 1 / 60.0f), 0.28f, 1e-5);
    // At 1/60 s the follow value is 0.72, and at 1/30 s it is 0.72² = 0.5184. So one long frame
    // equals two short ones. The trail decay compounds the same way, and 5.0 is limited to 0.999.
    EXPECT_NEAR(1.0f - StabiliserFollow(0.8f, 1 / 30.0f), 0.4816f, 1e-4);
    EXPECT_NEAR(1.0f - StabiliserFollow(1.0f, 1 / 60.0f), 0.1f, 1e-5);
    EXPECT_FLOAT_EQ(1.0f - StabiliserFollow(0.0f, 1 / 60.0f), 1.0f);
    EXPECT_NEAR(TrailDecay(0.92f, 1 / 30.0f), 0.92f * 0.92f, 1e-5);
    EXPECT_NEAR(TrailDecay(5.0f, 1 / 60.0f), 0.999f, 1e-6);
    // A trail of 1 at 0.92 per frame drops below 0.02 on the 47th frame.
    EXPECT_GT(std::pow(TrailDecay(0.92f, 1 / 60.0f), 46), 0.02f);
    EXPECT_LT(std::pow(TrailDecay(0.92f, 1 / 60.0f), 47), 0.02f);
}

TEST(BarClock, CountsABarWhenThePhaseFallsBackByMoreThanHalf) {
    // Going from 0.9 to 0.1 is a fall of 0.8, more than half, so a bar is counted and 1.1 is
    // returned. Going from 0.6 to 0.2 falls only 0.4, so the count stays at 1 and the result is
    // 1.2, below the previous 1.6.
    BarClock clock;
    EXPECT_FLOAT_EQ(AdvanceBarClock(clock, 0.9f), 0.9f);
    EXPECT_FLOAT_EQ(AdvanceBarClock(clock, 0.1f), 1.1f);
    EXPECT_FLOAT_EQ(AdvanceBarClock(clock, 0.6f), 1.6f);
    EXPECT_FLOAT_EQ(AdvanceBarClock(clock, 0.2f), 1.2f);  // back by 0.4: no bar
}

}  // namespace

namespace {

using namespace orv::fx;

TEST(MemorySizes, PrePassKeepsItsLinesAndItsBudget) {
    struct Case {
        Size render;
        float scale;
        Size fixed;
        Size expected;
    };
    // The budget here is 1,036,800 pixels. 1920x1080 at half scale would be 960x540, so it is
    // raised to 720 lines (1280x720). 3840x2160 at half scale is 2,073,600 pixels, twice the
    // budget, so both sides shrink by sqrt(0.5): 1357.6x763.7, truncated to 1357x763.
    const Case cases[] = {
        {{1920, 1080}, 0.5f, {0, 0}, {1280, 720}},  // 540 lines would drop below 720
        {{1280, 720}, 0.5f, {0, 0}, {1280, 720}},   // never below the render size up to 720 lines
        {{3840, 2160}, 0.5f, {0, 0}, {1357, 763}},  // 1920 x 1080 is over the default budget
        {{640, 360}, 0.5f, {0, 0}, {640, 360}},
        {{1920, 1080}, 0.5f, {64, 36}, {64, 36}},  // a fixed size wins
        {{16, 16}, 0.1f, {0, 0}, {16, 16}},
    };
    for (const Case& c : cases) {
        const Size size = PreSize(c.render, c.scale, 1036800.0, c.fixed);
        EXPECT_EQ(size.width, c.expected.width) << c.render.width << "x" << c.render.height;
        EXPECT_EQ(size.height, c.expected.height) << c.render.width << "x" << c.render.height;
    }
    // A budget of 10 is raised to 4096 pixels, so 200x100 keeps its 2:1 shape at roughly 90x45.
    const Size tiny = PreSize({200, 100}, 1.0f, 10.0, {0, 0});  // the budget is at least 4096 pixels
    EXPECT_LE(tiny.width * tiny.height, 4096);
    EXPECT_GT(tiny.width * tiny.height, 3500);
}

TEST(MemorySizes, PastFramesAndStateStayWithinFullHD) {
    // Memory textures follow the scaled size, but 3840x2160 at full scale is capped to 1920x1080.
    // A 4x4 host at half scale would give 2 and is raised to 8. FitWithin scales 100000x100 by
    // sqrt(2,073,600 / 10,000,000) = 0.455, truncating the height to 45. A height of 1 still comes
    // out as 8.
    EXPECT_EQ(MemorySize(1920, 1080, 0.5f).width, 960);
    EXPECT_EQ(MemorySize(3840, 2160, 1.0f).width, 1920);
    EXPECT_EQ(MemorySize(3840, 2160, 1.0f).height, 1080);
    EXPECT_EQ(MemorySize(4, 4, 0.5f).width, 8);
    const Size wide = FitWithin({100000, 100}, 2073600.0);
    EXPECT_LE(static_cast<double>(wide.width) * wide.height, 2073600.0);
    EXPECT_EQ(wide.height, 45);
    EXPECT_EQ(FitWithin({10000000, 1}, 2073600.0).height, 8);
}

}  // namespace
