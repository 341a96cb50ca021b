#include "FramePipeline.h"

#include <algorithm>
#include <optional>

#include "BoundTextures.h"
#include "FXBase.h"
#include "FieldShaders.h"
#include "PassTimer.h"
#include "ffglex/ScopedBindings.h"

namespace orv::fx {
namespace {

float Warm(int counter) { return counter < 1 ? 1.0f : 0.0f; }

void CountDown(int& counter) {
    if (counter > 0) --counter;
}

}  // namespace

FramePipeline::FramePipeline(FXBase& effect, const ProcessOpenGLStruct& frame)
    : effect_(effect), state_(effect.pipeline_), progress_(effect.pipeline_.progress), frame_(frame) {}

float FramePipeline::Param(const char* name, float fallback) const {
    return effect_.ParamValue(name, fallback);
}

void FramePipeline::SetHostViewport() const {
    glViewport(hostViewport_[0], hostViewport_[1], hostViewport_[2], hostViewport_[3]);
}

void FramePipeline::BeginSection(const char* label) {
    PassTimer::SectionStart(PassTimer::SectionIndex(label));
    if (effect_.sectionObserver_ != nullptr) effect_.sectionObserver_->BeginSection(label);
}

bool FramePipeline::ReadInput() {
    if (frame_.numInputTextures < 1 || frame_.inputTextures == nullptr) return false;
    const FFGLTextureStruct* input = frame_.inputTextures[0];
    if (input == nullptr || input->Handle == 0 || input->Width == 0 || input->Height == 0) return false;
    hostTexture_ = input->Handle;
    inputTexture_ = input->Handle;
    inputAllocatedWidth_ = static_cast<int>(std::max<FFUInt32>(1, input->HardwareWidth));
    inputAllocatedHeight_ = static_cast<int>(std::max<FFUInt32>(1, input->HardwareHeight));
    maxU_ = input->HardwareWidth > 0 ? static_cast<float>(input->Width) / input->HardwareWidth : 1.0f;
    maxV_ = input->HardwareHeight > 0 ? static_cast<float>(input->Height) / input->HardwareHeight : 1.0f;
    return true;
}

FFResult FramePipeline::Run() {
    if (!ReadInput()) return FF_FAIL;
    const FFGLViewportStruct& hostSize = effect_.GetViewport();
    const int fieldHeight = FieldHeight(static_cast<int>(hostSize.width), static_cast<int>(hostSize.height));
    if (!EnsureFieldGrid(fieldHeight)) return FF_FAIL;
    fieldTexelY_ = 1.0f / static_cast<float>(fieldHeight);

    person_ = Param("Scope", 1.0f) >= 0.5f;
    maskMode_ = person_ ? Param("Mask_Source", 0.0f) : 2.0f;
    lumaKey_ = Param("Luma_Key", 0.12f);
    glGetIntegerv(GL_VIEWPORT, hostViewport_);
    effect_.perfLog_.FrameStart();
    const auto renderScaleParam = effect_.FindParam("Render_Scale");
    renderScale_ =
        RenderScale(renderScaleParam != nullptr, renderScaleParam ? renderScaleParam->GetValue() : 0.0f,
                    hostViewport_[2], hostViewport_[3]);
    renderSize_ = RenderSize(hostViewport_[2], hostViewport_[3], renderScale_);
    largeOutput_ = IsLargeOutput(effect_.config_.genericInertia, renderSize_);

    BeginSection("stab");
    RunStabSection();
    BeginSection("fields");
    RunFieldsSection();
    BeginSection("hist");
    RunHistSection();
    BeginSection("pre");
    // Every program of the frame sees the same bar clock.
    beatClock_ = AdvanceBarClock(state_.bar, effect_.GetBeat().barPhase);
    RunPreSection();
    BeginSection("state");
    RunStateSection();
    BeginSection("main");
    RunMainSection();
    BeginSection("blit");
    RunBlitSection();
    BeginSection("debris");

    SetHostViewport();
    glActiveTexture(GL_TEXTURE0);
    PassTimer::Report();
    effect_.perfLog_.FrameEnd(hostViewport_[2], hostViewport_[3], renderScale_);
    if (effect_.sectionObserver_ != nullptr) effect_.sectionObserver_->EndFrame();
    return FF_SUCCESS;
}

bool FramePipeline::EnsureFieldGrid(int height) {
    const FXBase::Config& config = effect_.config_;
    const bool complete = state_.mask.Exists() && state_.blurTemp.Exists() && state_.maskField.BothExist() &&
                          (!config.motionField || state_.motionField.BothExist()) &&
                          state_.physField.BothExist() && state_.physVTex.BothExist() &&
                          (!config.genericInertia || state_.inertiaField.Exists());
    if (complete && progress_.fieldWidth == kFieldWidth && progress_.fieldHeight == height) return true;

    progress_.fieldWidth = 0;
    progress_.fieldHeight = 0;
    const int width = kFieldWidth;
    if (!RemakeTarget(state_.mask, width, height, GL_RGBA16F) ||
        !RemakeTarget(state_.blurTemp, width, height, GL_RGBA16F) ||
        !RemakePair(state_.maskField, width, height, GL_RGBA16F)) {
        return false;
    }
    progress_.warmFieldStabiliser = kWarmUpFrames;

    if (config.motionField) {
        if (!RemakePair(state_.motionField, width, height, GL_RGBA16F)) return false;
        ClearPair(state_.motionField);
        progress_.warmMotion = kWarmUpFrames;
    }
    for (int i = 0; i < 2; ++i) {
        if (!RemakeTarget(state_.physField.targets[i], width, height, GL_RGBA16F) ||
            !RemakeTarget(state_.physVTex.targets[i], width, height, GL_RGBA16F)) {
            return false;
        }
        if (i == 0 && config.genericInertia && !RemakeTarget(state_.inertiaField, width, height, GL_RGBA16F))
            return false;
        ClearTarget(state_.physField.targets[i]);
        ClearTarget(state_.physVTex.targets[i]);
    }
    progress_.warmPhysics = kWarmUpFrames;
    progress_.lastFrameTime = -1.0;
    progress_.fieldWidth = width;
    progress_.fieldHeight = height;
    return true;
}

// "stab": the input stabiliser, and the reveal history while the motion reveal is active.
void FramePipeline::RunStabSection() {
    // Both stabilisers follow at the rate of the previous frame's interval.
    edgeSmooth_ = Param("Edge_Smooth", 0.8f);
    follow_ = StabiliserFollow(edgeSmooth_, progress_.frameInterval);
    revealActive_ =
        effect_.config_.motionReveal && Param("Motion_Mode", 0.0f) > 0.5f && Param("Motion", 1.0f) > 0.001f;
    if (!((person_ && edgeSmooth_ > 0.001f) || revealActive_)) {
        progress_.stabiliserRanLastFrame = false;
        progress_.revealActiveLastFrame = false;
        return;
    }
    if (!progress_.stabiliserRanLastFrame) {
        progress_.warmInputStabiliser = kWarmUpFrames;
        progress_.warmReveal = kWarmUpFrames;
    }
    if (revealActive_ && !progress_.revealActiveLastFrame) progress_.warmReveal = kWarmUpFrames;
    progress_.stabiliserRanLastFrame = true;
    progress_.revealActiveLastFrame = revealActive_;

    int width = inputAllocatedWidth_;
    int height = inputAllocatedHeight_;
    if (renderScale_ < 0.999f) {
        width = std::min(width, renderSize_.width);
        height = std::min(height, renderSize_.height);
    }
    if (!EnsureStabiliser(width, height)) return;
    const bool reveal = revealActive_ && EnsureReveal();
    const GLuint previousStabilised = state_.stabiliser.current().texture;
    RunInputStabiliser();
    if (reveal) RunRevealHistory(previousStabilised);
}

bool FramePipeline::EnsureStabiliser(int width, int height) {
    if (state_.stabiliser.BothExist() && progress_.stabiliserWidth == width &&
        progress_.stabiliserHeight == height) {
        return true;
    }
    ReleasePair(state_.reveal);
    progress_.warmInputStabiliser = kWarmUpFrames;
    progress_.warmReveal = kWarmUpFrames;
    if (!RemakePair(state_.stabiliser, width, height, GL_RGBA8)) {
        ReleasePair(state_.stabiliser);
        progress_.stabiliserWidth = 0;
        progress_.stabiliserHeight = 0;
        return false;
    }
    // The first frames read the previous texture for faint pixels: it must not be undefined memory.
    ClearPair(state_.stabiliser);
    progress_.stabiliserWidth = width;
    progress_.stabiliserHeight = height;
    return true;
}

bool FramePipeline::EnsureReveal() {
    ffglex::FFGLShader& program = effect_.programs_.reveal;
    if (progress_.revealCompileFailed) return false;
    if (!program.IsReady() &&
        !program.Compile(std::string(glsl::fullscreen_vert), std::string(glsl::reveal_frag))) {
        progress_.revealCompileFailed = true;
        return false;
    }
    if (state_.reveal.BothExist()) return true;
    if (!RemakePair(state_.reveal, progress_.stabiliserWidth, progress_.stabiliserHeight, GL_RGBA8)) {
        ReleasePair(state_.reveal);
        return false;
    }
    ClearPair(state_.reveal);
    progress_.warmReveal = kWarmUpFrames;
    return true;
}

void FramePipeline::RunInputStabiliser() {
    TargetPair& pair = state_.stabiliser;
    DrawPass(pair.other(), effect_.programs_.inputStabiliser,
             {{0, "inputTexture", hostTexture_}, {1, "prevTex", pair.current().texture}},
             [&](ffglex::FFGLShader& p) {
                 p.Set("amin", 1.0f - follow_);
                 p.Set("warm", Warm(progress_.warmInputStabiliser));
             });
    pair.flip();
    CountDown(progress_.warmInputStabiliser);
    inputTexture_ = pair.current().texture;
}

void FramePipeline::RunRevealHistory(GLuint previousStabilised) {
    TargetPair& pair = state_.reveal;
    const float warm = progress_.warmReveal < 1 && progress_.warmInputStabiliser < 1 ? 1.0f : 0.0f;
    const float thr = 0.14f - 0.11f * Param("Motion_Sens", 0.6f);
    const float decay = TrailDecay(Param("Motion_Decay", 0.92f), progress_.frameInterval);
    DrawPass(pair.other(), effect_.programs_.reveal,
             {{0, "curTex", inputTexture_},
              {1, "prevTex", previousStabilised},
              {2, "histTex", pair.current().texture}},
             [&](ffglex::FFGLShader& p) {
                 p.Set("texel", 1.0f / static_cast<float>(progress_.stabiliserWidth),
                       1.0f / static_cast<float>(progress_.stabiliserHeight));
                 p.Set("thr", thr);
                 p.Set("decay", decay);
                 p.Set("warm", warm);
             });
    pair.flip();
    CountDown(progress_.warmReveal);
    revealRan_ = true;
}

// "fields": everything on the 480-texel-wide field grid.
void FramePipeline::RunFieldsSection() {
    RunMaskAndBlur();
    RunFieldStabiliser();
    if (effect_.config_.motionField) RunMotion();
    progress_.frameInterval = NextFrameInterval(progress_.lastFrameTime, effect_.GetHostTime());
    RunPhysics();
    RunInertiaPrefilter();
    SetHostViewport();
    effect_.OnMainPassBegin();
}

void FramePipeline::RunMaskAndBlur() {
    DrawPass(state_.mask, effect_.programs_.mask, {{0, "inputTexture", inputTexture_}},
             [&](ffglex::FFGLShader& p) {
                 p.Set("maxUV", maxU_, maxV_);
                 p.Set("fieldTexel", fieldTexelX_, fieldTexelY_);
                 p.Set("maskMode", maskMode_);
                 p.Set("lumaKey", lumaKey_);
             });
    DrawPass(state_.blurTemp, effect_.programs_.blur, {{0, "src", state_.mask.texture}},
             [&](ffglex::FFGLShader& p) {
                 p.Set("dir", fieldTexelX_, 0.0f);
                 p.Set("passIndex", 0.0f);
             });
    DrawPass(state_.mask, effect_.programs_.blur, {{0, "src", state_.blurTemp.texture}},
             [&](ffglex::FFGLShader& p) {
                 p.Set("dir", 0.0f, fieldTexelY_);
                 p.Set("passIndex", 1.0f);
             });
}

void FramePipeline::RunFieldStabiliser() {
    TargetPair& pair = state_.maskField;
    DrawPass(pair.other(), effect_.programs_.fieldStabiliser,
             {{0, "curTex", state_.mask.texture}, {1, "prevTex", pair.current().texture}},
             [&](ffglex::FFGLShader& p) {
                 p.Set("amin", edgeSmooth_ > 0.001f ? 1.0f - follow_ : 1.0f);
                 p.Set("warm", Warm(progress_.warmFieldStabiliser));
             });
    pair.flip();
    CountDown(progress_.warmFieldStabiliser);
}

void FramePipeline::RunMotion() {
    TargetPair& pair = state_.motionField;
    const float sens = Param("Motion_Sens", 0.5f);
    const float decay = TrailDecay(Param("Motion_Decay", 0.9f), progress_.frameInterval);
    DrawPass(pair.other(), effect_.programs_.motion,
             {{0, "inputTexture", inputTexture_}, {1, "prevTex", pair.current().texture}},
             [&](ffglex::FFGLShader& p) {
                 p.Set("maxUV", maxU_, maxV_);
                 p.Set("fieldTexel", fieldTexelX_, fieldTexelY_);
                 p.Set("sens", sens);
                 p.Set("decay", decay);
                 p.Set("warm", Warm(progress_.warmMotion));
             });
    pair.flip();
    CountDown(progress_.warmMotion);
}

void FramePipeline::RunPhysics() {
    inertia_ = Param("Inertia", 1.0f);
    const std::initializer_list<Binding> inputs = {{0, "fieldTex", state_.maskField.current().texture},
                                                   {1, "physTex", state_.physField.current().texture},
                                                   {2, "physVTex", state_.physVTex.current().texture}};
    for (int stage = 0; stage < 2; ++stage) {
        const RenderTarget& target = stage == 0 ? state_.physVTex.other() : state_.physField.other();
        DrawPass(target, effect_.programs_.physics, inputs, [&](ffglex::FFGLShader& p) {
            p.Set("fieldTexel", fieldTexelX_, fieldTexelY_);
            p.Set("dt", progress_.frameInterval);
            p.Set("warm", Warm(progress_.warmPhysics));
            p.Set("inertia", inertia_);
            p.Set("stage", static_cast<float>(stage));
        });
    }
    state_.physField.flip();
    state_.physVTex.flip();
    CountDown(progress_.warmPhysics);
}

void FramePipeline::RunInertiaPrefilter() {
    if (!largeOutput_ || !(inertia_ > 0.0f) || !state_.inertiaField.Exists()) return;
    DrawPass(state_.inertiaField, effect_.programs_.inertia,
             {{0, "physTex", state_.physField.current().texture}}, [&](ffglex::FFGLShader& p) {
                 p.Set("aspYX", static_cast<float>(hostViewport_[3]) /
                                    static_cast<float>(std::max(1, hostViewport_[2])));
             });
}

// "main": the effect's own program, into the host framebuffer or the scaled render target.
void FramePipeline::RunMainSection() {
    const RenderTarget* offscreen = nullptr;
    if (renderScale_ < 0.999f) {
        ffglex::FFGLShader& blit = effect_.programs_.blit;
        if (!blit.IsReady() && !progress_.blitCompileFailed &&
            !blit.Compile(std::string(glsl::fullscreen_vert), std::string(glsl::blit_frag))) {
            progress_.blitCompileFailed = true;
        }
        if (blit.IsReady() && AcquirePooled(state_.scaled, renderSize_.width, renderSize_.height)) {
            offscreen = &state_.scaled.Target();
            progress_.scaledWidth = renderSize_.width;
            progress_.scaledHeight = renderSize_.height;
        } else {
            progress_.scaledWidth = 0;
            progress_.scaledHeight = 0;
        }
    }
    std::optional<ffglex::ScopedFBOBinding> framebuffer;
    if (offscreen != nullptr) {
        ClearTarget(*offscreen);
        framebuffer.emplace(offscreen->framebuffer);
        glViewport(0, 0, offscreen->width, offscreen->height);
    }

    const FXBase::Config& config = effect_.config_;
    ffglex::FFGLShader& program = effect_.shader_;
    ffglex::ScopedShaderBinding use(program.GetGLID());
    BoundTextures bound;
    bound.Bind(program, 0, "inputTexture", inputTexture_);
    bound.Bind(program, 1, "maskField", state_.maskField.current().texture);
    if (config.motionField) bound.Bind(program, 3, "motionField", state_.motionField.current().texture);
    bound.Bind(program, 5, "physField", state_.physField.current().texture);
    // Without this frame's history the unit stays empty and reads as no motion: still areas show the input.
    if (config.motionReveal && revealRan_)
        bound.Bind(program, 6, "revealField", state_.reveal.current().texture);
    if (config.genericInertia && largeOutput_)
        bound.Bind(program, 15, "inertiaField", state_.inertiaField.texture);
    BindMemoryTextures(bound, program);

    program.Set("maxUV", maxU_, maxV_);
    program.Set("fieldTexel", fieldTexelX_, fieldTexelY_);
    if (offscreen != nullptr) {
        program.Set("resolution", static_cast<float>(offscreen->width),
                    static_cast<float>(offscreen->height));
    }
    program.Set("beatClock", beatClock_);
    if (config.genericInertia) program.Set("fxInertiaPre", largeOutput_ ? 1.0f : 0.0f);

    if (config.brand) effect_.OnBrandUniforms(program.GetGLID());
    effect_.OnBeforeMainDraw();
    effect_.quad_.Draw();
    effect_.OnAfterMainDraw();
    if (config.brand) effect_.OnBrandAfterDraw();
    drewScaled_ = offscreen != nullptr;
}

// "blit": the scaled render target stretched over the host viewport.
void FramePipeline::RunBlitSection() {
    if (!drewScaled_) return;
    SetHostViewport();
    ffglex::FFGLShader& blit = effect_.programs_.blit;
    ffglex::ScopedShaderBinding use(blit.GetGLID());
    BoundTextures bound;
    bound.Bind(blit, 0, "src", state_.scaled.Target().texture);
    effect_.quad_.Draw();
}

}  // namespace orv::fx
