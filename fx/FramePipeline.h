// One frame of FXBase's render hook: the analysis passes, the optional memory passes, the
// effect's main pass and the output pass, in a fixed order. Lives on the stack for the duration
// of one frame and works only on what its FrameContext hands over; everything that must survive
// the frame is in the context's PipelineState.
#pragma once

#include <GL/glew.h>

#include "DebrisSection.h"
#include "FFGLTypes.h"
#include "FrameContext.h"
#include "FrameValues.h"
#include "MemoryPasses.h"
#include "SectionMarkers.h"

namespace orv::fx {

class FramePipeline {
public:
    FramePipeline(FrameContext& context, const ProcessOpenGLStruct& frame);
    FFResult Run();

private:
    bool ReadInput();
    void RunStabSection();
    void RunFieldsSection();
    void RunMainSection();
    void RunBlitSection();

    // Each of these returns whether its targets are usable, making them anew when needed.
    bool EnsureFieldGrid(Size size);
    bool EnsureStabiliser(int width, int height);
    bool EnsureReveal();
    // `program` is the input stabiliser built for the copy's size: the picture's own or smaller.
    void RunInputStabiliser(ffglex::FFGLShader& program);
    void RunRevealHistory(GLuint previousStabilised);
    void RunMaskAndBlur();
    void RunFieldStabiliser();
    void RunMotion();
    void RunPhysics();
    void RunInertiaPrefilter();
    // The scaled render target when the render scale asks for one and it can be had, else null.
    const RenderTarget* ScaledTarget();
    // True when this frame's main program draws transparent black wherever the picture it reads
    // is fully transparent, and the blocks can be marked.
    bool MainDrawsOnlyOverPerson();
    void BeginSection(const char* label);

    FrameContext& context_;
    PipelineState& state_;
    const ProcessOpenGLStruct& frame_;
    FrameValues values_;
    MemoryPasses memory_;
    SectionMarkers markers_;
    DebrisSection debris_;

    float follow_ = 0.0f;  // ce: how much of a small change the stabilisers follow per frame
    bool revealRan_ = false;
    bool drewScaled_ = false;
};

}  // namespace orv::fx
