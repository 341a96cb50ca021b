// Everything the frame pipeline of one instance keeps from frame to frame: its render targets,
// pool handles, warm-up counters and clocks. Target sizes are those of the records themselves.
#pragma once

#include <array>
#include <cstdint>

#include "DebrisState.h"
#include "MemoryState.h"
#include "PersonBlocks.h"
#include "RenderTarget.h"
#include "TargetPool.h"

namespace orv::fx {

// A temporal pass receives warm = 1 only while its counter is below 1, so the first two frames
// after a reset pass their input through.
constexpr int kWarmUpFrames = 2;

// The warm-up counters of the temporal passes, and the activity flags that restart them.
struct WarmUpCounters {
    int inputStabiliser = kWarmUpFrames;
    int reveal = kWarmUpFrames;
    int fieldStabiliser = kWarmUpFrames;
    int motion = kWarmUpFrames;
    int physics = kWarmUpFrames;
    bool stabiliserRanLastFrame = false;
    bool revealActiveLastFrame = false;
};

// The host-time step between frames that the physics and the time-based smoothing follow.
struct FrameClock {
    float interval = 1.0f / 60.0f;  // seconds, clamped to [1/240, 1/15]
    bool restart = true;            // the next interval is 1/60: the grid was made anew
};

// Host bars elapsed: lives with the effect object and is never reset.
struct BarClock {
    float counter = 0.0f;
    float previousPhase = 0.0f;
};

// Texels of border around the field grid in the physics pass's gradient target: the reach of its
// window, whose outer taps lie 3 texels from the centre.
constexpr int kPhysicsGradientMargin = 3;

// The body-velocity field (physField) and its companion (physVTex): one draw of the physics pass
// writes both, through a framebuffer that has physVTex and physField as colour attachments 0 and
// 1, so one index flips them together. Before it, a small pass writes the tracked signal's
// derivatives into `gradient` (full float, the grid plus a border), which the window reads.
struct PhysicsFields {
    RenderTarget physField;
    RenderTarget physVTex;
    MultiTarget outputs;
};

struct PhysicsPair : PingPong<PhysicsFields> {
    RenderTarget gradient;

    bool AllExist() const {
        for (const PhysicsFields& f : slots) {
            if (!f.physField.Exists() || !f.physVTex.Exists() || !f.outputs.Exists()) return false;
        }
        return gradient.Exists();
    }
};

struct PipelineState {
    TargetPair stabiliser;
    TargetPair reveal;
    RenderTarget mask;
    RenderTarget blurTemp;
    TargetPair maskField;
    TargetPair motionField;
    PhysicsPair physics;
    RenderTarget inertiaField;
    PoolHandle scaled;
    PersonBlocks personBlocks;

    WarmUpCounters warmUp;
    FrameClock clock;
    BarClock bar;
    MemoryState memory;
    debris::DebrisState debris;
};

// Releases every target and pool handle and resets counters and clocks, so that the next GL
// initialisation starts as after construction. The bar clock is kept.
void ReleasePipelineGL(PipelineState& state);

// The host calls on another context of the share group than the one the framebuffers and
// queries were made on, `from`: hands them over for deletion there and, when `remake`, gives
// every target a framebuffer on the current context for the texture it has. Queries are made
// again when next needed; pool handles move when next acquired.
void MovePipelineContextObjects(PipelineState& state, void* from, bool remake);

// True when no target or query holds a GL name and no pool handle is held: what GL de-initialisation leaves.
bool NothingHeld(const PipelineState& state);

}  // namespace orv::fx
