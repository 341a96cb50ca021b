// The optional memory sections of a frame, each run only for an effect that switches it on:
// past frames ("hist"), the pre pass ("pre") and the state memory ("state"), and what the main
// pass binds of them. What they keep between frames is the pipeline's MemoryState.
#pragma once

#include "BoundTextures.h"
#include "FrameContext.h"
#include "FrameValues.h"
#include "MemoryState.h"
#include "PipelineMath.h"

namespace orv::fx {

class MemoryPasses {
public:
    // Reads the fields of this frame from the context's state, so it runs after "fields".
    MemoryPasses(FrameContext& context, const FrameValues& frame);

    void RunHist();
    void RunPre();
    void RunState();
    // preTex, stateTex and the past frames, newest first, with their uniforms.
    void BindForMain(BoundTextures& bound, ffglex::FFGLShader& program) const;

private:
    // Makes the slots anew when their size differs or they are missing; true when it did.
    bool RefitEchoSlots(Size size);
    bool CaptureReady() const;
    void CaptureInto(int slot, double now);
    // Makes the pair anew when its size differs or it is missing; true when it did.
    bool RefitStatePair(Size size);
    // What the pre and state programs read of the analysis fields and the input.
    void BindFieldInputs(BoundTextures& bound, ffglex::FFGLShader& program) const;

    FrameContext& context_;
    const FrameValues& frame_;
    MemoryState& memory_;
};

}  // namespace orv::fx
