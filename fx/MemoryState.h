// What the optional memory passes keep from frame to frame: the past-frame slots and their
// capture clock, the pre pass's target, and the state pair with its own clock.
#pragma once

#include "RenderTarget.h"

namespace orv::fx {

constexpr int kMaxPastFrames = 4;

struct MemoryState {
    RenderTarget echoSlots[kMaxPastFrames];
    int echoWriteIndex = 0;  // the slot written next
    double echoCaptureTimes[kMaxPastFrames] = {0.0, 0.0, 0.0, 0.0};
    double lastCaptureTime = -1.0;  // host seconds; -1 when none

    RenderTarget preTex;

    TargetPair state;
    float stateDt = 1.0f / 60.0f;
    double lastStateTime = -1.0;  // host seconds; -1 when none
};

// Releases the targets and resets the clocks.
void ReleaseMemoryGL(MemoryState& memory);

}  // namespace orv::fx
