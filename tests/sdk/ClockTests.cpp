#include <gtest/gtest.h>

#include "ffglqs/Clock.h"

namespace {

using ffglqs::AdvanceDemoClock;
using ffglqs::AdvanceWallClock;
using ffglqs::ClockState;

TEST(DemoClock, FollowsHostTimeModulo4096WithBoundedSteps) {
    struct Step {
        double hostTime;
        float time;
        float deltaTime;
    };
    // Each row continues from the previous one.
    const Step steps[] = {
        {4097.5, 1.5f, 0.25f},   // wrapped; the first step is capped
        {1.6, 1.6f, 0.1f},       // forward by 0.1 s
        {1.0, 1.0f, 0.0f},       // a jump backwards never gives a negative step
        {3.0, 3.0f, 0.25f},      // 2 s forwards is capped at a quarter second
        {3.0, 3.0f, 0.0f},       // a repeated time stands still
        {-1.0, 4095.0f, 0.25f},  // negative host time wraps into [0, 4096)
    };
    ClockState clock;
    int frame = 0;
    for (const Step& step : steps) {
        AdvanceDemoClock(clock, step.hostTime);
        SCOPED_TRACE(step.hostTime);
        EXPECT_EQ(clock.frame, ++frame);
        EXPECT_NEAR(clock.time, step.time, 1e-3);
        EXPECT_NEAR(clock.deltaTime, step.deltaTime, 1e-4);
    }
}

TEST(WallClock, CountsSecondsSinceConstructionAndFirstDeltaEqualsTime) {
    ClockState clock;
    AdvanceWallClock(clock, clock.start + std::chrono::milliseconds(1500));
    EXPECT_EQ(clock.frame, 1);
    EXPECT_NEAR(clock.time, 1.5f, 1e-4);
    EXPECT_FLOAT_EQ(clock.deltaTime, clock.time);
    AdvanceWallClock(clock, clock.start + std::chrono::milliseconds(1750));
    EXPECT_NEAR(clock.deltaTime, 0.25f, 1e-4);
}

}  // namespace
