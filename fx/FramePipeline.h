// One frame of FXBase's render hook: the analysis passes, the effect's main pass and the output
// pass, in a fixed order. Lives on the stack for the duration of one frame; everything that
// must survive the frame is in the instance's PipelineState.
#pragma once

#include <GL/glew.h>

#include <initializer_list>

#include "BoundTextures.h"
#include "FFGLTypes.h"
#include "FXBase.h"
#include "PipelineMath.h"
#include "ffglex/ScopedBindings.h"

namespace orv::fx {

class FramePipeline {
public:
    FramePipeline(FXBase& effect, const ProcessOpenGLStruct& frame);
    FFResult Run();

private:
    struct Binding {
        GLuint unit;
        const char* sampler;
        GLuint texture;
    };

    bool ReadInput();
    void RunStabSection();
    void RunFieldsSection();
    void RunHistSection();
    void RunPreSection();
    void RunStateSection();
    void RunMainSection();
    void RunBlitSection();

    bool EnsureFieldGrid(int height);
    bool EnsureStabiliser(int width, int height);
    bool EnsureReveal();
    void RunInputStabiliser();
    void RunRevealHistory(GLuint previousStabilised);
    void RunMaskAndBlur();
    void RunFieldStabiliser();
    void RunMotion();
    void RunPhysics();
    void RunInertiaPrefilter();
    bool EnsureEchoSlots(Size size);
    void CaptureInto(int slot, double now);
    bool EnsureStatePair(Size size);
    // Binds what the pre and state programs read of the analysis fields and the input.
    void BindFieldInputs(BoundTextures& bound, ffglex::FFGLShader& program);
    void BindMemoryTextures(BoundTextures& bound, ffglex::FFGLShader& program);
    void SetHostViewport() const;

    // Binds the target, draws the program over it with these textures and unbinds them again.
    template <typename Uniforms>
    void DrawPass(const RenderTarget& target, ffglex::FFGLShader& program,
                  std::initializer_list<Binding> textures, Uniforms&& setUniforms);
    void BindMainTextures(std::initializer_list<Binding> textures);

    float Param(const char* name, float fallback) const;
    void BeginSection(const char* label);

    FXBase& effect_;
    PipelineState& state_;
    PipelineProgress& progress_;
    const ProcessOpenGLStruct& frame_;

    GLint hostViewport_[4] = {0, 0, 0, 0};
    GLuint hostTexture_ = 0;
    GLuint inputTexture_ = 0;  // the host's texture, or its stabilised copy once made
    int inputAllocatedWidth_ = 1;
    int inputAllocatedHeight_ = 1;
    float maxU_ = 1.0f;
    float maxV_ = 1.0f;
    float fieldTexelX_ = 1.0f / kFieldWidth;
    float fieldTexelY_ = 1.0f;
    bool person_ = true;  // "Scope" on "Person"
    float edgeSmooth_ = 0.8f;
    float follow_ = 0.0f;  // ce: how much of a small change the stabilisers follow per frame
    float inertia_ = 1.0f;
    float maskMode_ = 0.0f;
    float lumaKey_ = 0.12f;
    float renderScale_ = 1.0f;
    Size renderSize_ = {16, 16};
    bool largeOutput_ = false;
    float beatClock_ = 0.0f;
    bool revealActive_ = false;
    bool revealRan_ = false;
    bool drewScaled_ = false;
};

template <typename Uniforms>
void FramePipeline::DrawPass(const RenderTarget& target, ffglex::FFGLShader& program,
                             std::initializer_list<Binding> textures, Uniforms&& setUniforms) {
    ffglex::ScopedFBOBinding framebuffer(target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    ffglex::ScopedShaderBinding use(program.GetGLID());
    BoundTextures bound;
    for (const Binding& binding : textures)
        bound.Bind(program, binding.unit, binding.sampler, binding.texture);
    setUniforms(program);
    effect_.quad_.Draw();
}

}  // namespace orv::fx
