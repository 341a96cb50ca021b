// Everything the frame pipeline of one instance keeps from frame to frame: its render targets,
// pool handles, warm-up counters, clocks and activity flags.
#pragma once

#include "RenderTarget.h"
#include "TargetPool.h"

namespace orv::fx {

// A temporal pass receives warm = 1 only while its counter is below 1, so the first two frames
// after a reset pass their input through.
constexpr int kWarmUpFrames = 2;

// Sizes, counters, clocks and flags that GL de-initialisation resets to these values.
struct PipelineProgress {
    int fieldWidth = 0;  // recorded field-grid size; 0 until the set-up succeeded
    int fieldHeight = 0;
    int stabiliserWidth = 0;
    int stabiliserHeight = 0;
    int scaledWidth = 0;
    int scaledHeight = 0;

    int warmInputStabiliser = kWarmUpFrames;
    int warmReveal = kWarmUpFrames;
    int warmFieldStabiliser = kWarmUpFrames;
    int warmMotion = kWarmUpFrames;
    int warmPhysics = kWarmUpFrames;

    bool stabiliserRanLastFrame = false;
    bool revealActiveLastFrame = false;

    float frameInterval = 1.0f / 60.0f;  // seconds, clamped to [1/240, 1/15]
    double lastFrameTime = -1.0;         // host time of the last interval; -1 when none

    bool blitCompileFailed = false;
    bool revealCompileFailed = false;

    // Past frames: slot size (0 x 0 while capture is off), the slot written next, when each
    // slot was captured and when the last capture happened (host seconds; -1 when none).
    int echoWidth = 0;
    int echoHeight = 0;
    int echoWriteIndex = 0;
    double echoCaptureTimes[4] = {0.0, 0.0, 0.0, 0.0};
    double lastCaptureTime = -1.0;

    int preWidth = 0;
    int preHeight = 0;

    int stateWidth = 0;
    int stateHeight = 0;
    float stateDt = 1.0f / 60.0f;
    double lastStateTime = -1.0;
};

// Host bars elapsed: lives with the effect object and is never reset.
struct BarClock {
    float counter = 0.0f;
    float previousPhase = 0.0f;
};

struct PipelineState {
    TargetPair stabiliser;
    TargetPair reveal;
    RenderTarget mask;
    RenderTarget blurTemp;
    TargetPair maskField;
    TargetPair motionField;
    TargetPair physField;  // flipped together with physVTex
    TargetPair physVTex;
    RenderTarget inertiaField;
    RenderTarget echoSlots[4];
    RenderTarget preTex;
    TargetPair state;
    PoolHandle scaled;
    PoolHandle effectImage;

    PipelineProgress progress;
    BarClock bar;
};

// Releases every target and pool handle and resets the progress, so that the next GL
// initialisation starts as after construction.
void ReleasePipelineGL(PipelineState& state);

}  // namespace orv::fx
