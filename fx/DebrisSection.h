// The debris side of a frame: whether the main pass draws into the effect image target, and the
// "debris" section that simulates the pieces and draws them over that image into the host's
// framebuffer. What debris keeps between frames is the pipeline's DebrisState.
#pragma once

#include "DebrisState.h"
#include "FrameContext.h"
#include "FrameValues.h"

namespace orv::fx {

class DebrisSection {
public:
    DebrisSection(FrameContext& context, const FrameValues& frame);

    // Reads "Debris" and "Material" and sets debris up for the render size. The effect image
    // target when debris runs in this frame; null when it is off or cannot run.
    const RenderTarget* EffectImageTarget();
    // After the main pass drew into the effect image target; nothing when debris is off.
    void Run();

private:
    FrameContext& context_;
    const FrameValues& frame_;
    debris::DebrisState& debris_;
    bool on_ = false;
    int row_ = 0;  // the material table's row of this frame
};

}  // namespace orv::fx
