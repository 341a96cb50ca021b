/*
 * Checks that TimingOfFrame turns a frame number, fps and bpm into host time in seconds and a bar
 * phase in [0, 1) over a four-beat bar.
 */
#include <gtest/gtest.h>

#include "RenderCommand.h"

namespace ffhost {
namespace {

TEST(RenderTiming, HostTimeAndBarPhaseFollowTheFrame) {
    struct Case {
        int frame;
        double fps, bpm, time;
        float phase;
    } cases[] = {
        {0, 30, 120, 0.0, 0.0f},   {30, 30, 120, 1.0, 0.5f},  // 2 beats of 4
        {60, 30, 120, 2.0, 0.0f},                             // a whole bar
        {45, 30, 120, 1.5, 0.75f}, {24, 24, 60, 1.0, 0.25f},
    };
    // Worked numbers: frame 30 at 30 fps is 1 s, which at 120 bpm is 2 beats, half a bar, so 0.5.
    // Frame 24 at 24 fps and 60 bpm is 1 beat, so 0.25.
    for (const Case& c : cases) {
        const host::FrameTiming timing = TimingOfFrame(c.frame, c.fps, c.bpm);
        EXPECT_DOUBLE_EQ(timing.hostTime, c.time) << c.frame;
        EXPECT_FLOAT_EQ(timing.barPhase, c.phase) << c.frame;
        EXPECT_EQ(timing.bpm, float(c.bpm));
    }
    // Uneven rates such as 29.97 fps and 133 bpm must still keep the phase at or above 0 and below
    // 1 on every 7th frame up to 10000.
    for (int frame = 0; frame < 10000; frame += 7) {
        const float phase = TimingOfFrame(frame, 29.97, 133.0).barPhase;
        ASSERT_GE(phase, 0.0f);
        ASSERT_LT(phase, 1.0f);
    }
}

}  // namespace
}  // namespace ffhost
