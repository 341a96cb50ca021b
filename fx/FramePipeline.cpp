/*
 * Runs one frame as a fixed chain of GPU passes. The input is checked and optionally stabilised,
 * then the field-grid passes (mask, blur, field stabiliser, motion, physics) run, then the memory
 * passes, the effect's main program, an optional blit of a scaled render, and the debris passes.
 * FrameValues carries this frame's derived numbers, such as the viewport, the input texture and
 * its UV extent, and the render size, from pass to pass. PipelineState holds the ping-pong targets
 * and warm-up counters that persist across frames. Most passes draw into a pair's other() target,
 * then flip() it so current() holds the newest result.
 */
#include "FramePipeline.h"

#include <algorithm>
#include <optional>

#include "BoundTextures.h"
#include "EffectTextureUnits.h"
#include "PassDraw.h"
#include "PassTimer.h"
#include "QueryTargets.h"
#include "ffglex/ScopedBindings.h"

namespace orv::fx {
namespace {

// Reads 1.0 only once a warm-up counter has reached zero (or below). While frames of the warm-up
// remain it reads 0.0.
float Warm(int counter) { return counter < 1 ? 1.0f : 0.0f; }

// Stops at zero, so a counter set to kWarmUpFrames reads warm after exactly that many passes.
void CountDown(int& counter) {
    if (counter > 0) --counter;
}

bool HasSize(const RenderTarget& target, int width, int height) {
    return target.width == width && target.height == height;
}

// A host may hand over a name that is no texture (never made, or deleted) or a texture of another
// target; binding it would leave GL_INVALID_OPERATION in the host's context. The target can only
// be asked without binding where direct state access exists; elsewhere only liveness is checked.
bool IsLive2DTexture(GLuint name) {
    if (!glIsTexture(name)) return false;
    if (!GLEW_VERSION_4_5 && !GLEW_ARB_direct_state_access) return true;
    GLint target = 0;
    // Direct state access lets the texture's target be queried without binding it, so the host's
    // bindings stay untouched.
    glGetTextureParameteriv(name, GL_TEXTURE_TARGET, &target);
    return target == GL_TEXTURE_2D;
}

}  // namespace

// The header declares values_ before memory_ and debris_, so it is constructed before they receive
// a reference to it. Keep that order.
FramePipeline::FramePipeline(FrameContext& context, const ProcessOpenGLStruct& frame)
    : context_(context),
      state_(context.state),
      frame_(frame),
      memory_(context, values_),
      debris_(context, values_) {}

void FramePipeline::BeginSection(const char* label) {
    // The same label drives both the timing section and the debug marker, so labels must be names
    // PassTimer::SectionIndex knows.
    PassTimer::SectionStart(PassTimer::SectionIndex(label));
    markers_.Begin(label);
}

bool FramePipeline::ReadInput() {
    // Any rejected input makes Run return FF_FAIL before any pass or GL state change.
    if (frame_.numInputTextures < 1 || frame_.inputTextures == nullptr) return false;
    const FFGLTextureStruct* input = frame_.inputTextures[0];
    if (input == nullptr || input->Handle == 0 || input->Width == 0 || input->Height == 0) return false;
    if (!IsLive2DTexture(input->Handle)) return false;
    values_.hostTexture = input->Handle;
    // Both start as the host's texture. RunInputStabiliser may later replace inputTexture with its
    // copy, while hostTexture keeps the original.
    values_.inputTexture = input->Handle;
    values_.pictureWidth = static_cast<int>(input->Width);
    values_.pictureHeight = static_cast<int>(input->Height);
    // Hosts send 0 (or a size below the picture's) for "no padding": the allocation is the picture.
    const FFUInt32 allocatedWidth = std::max(input->HardwareWidth, input->Width);
    const FFUInt32 allocatedHeight = std::max(input->HardwareHeight, input->Height);
    // Example: a 1920 x 1080 picture in a 2048 x 2048 allocation gives maxU = 0.9375 and maxV ≈
    // 0.527. With HardwareWidth 0, the max yields 1920 and maxU = 1.
    values_.maxU = static_cast<float>(input->Width) / static_cast<float>(allocatedWidth);
    values_.maxV = static_cast<float>(input->Height) / static_cast<float>(allocatedHeight);
    return true;
}

FFResult FramePipeline::Run() {
    if (!ReadInput()) return FF_FAIL;
    // The field grid is sized from the host's instantiation size, independent of this frame's
    // render scale.
    const Size field =
        FieldSize(static_cast<int>(context_.hostSize.width), static_cast<int>(context_.hostSize.height));
    if (!EnsureFieldGrid(field)) return FF_FAIL;
    values_.fieldTexelX = 1.0f / static_cast<float>(field.width);
    values_.fieldTexelY = 1.0f / static_cast<float>(field.height);

    // Captured before any pass changes the viewport. Sections and the end of the frame restore it
    // from here.
    glGetIntegerv(GL_VIEWPORT, values_.hostViewport);
    values_.blockQueries = !OcclusionQueryRunning();
    context_.perfLog.FrameStart();
    // The render scale and size derive from the host viewport, so they follow the layer's current
    // size rather than hostSize.
    values_.renderScale = RenderScale(context_.params.Value(FrameParam::RenderScale), values_.HostWidth(),
                                      values_.HostHeight());
    values_.renderSize = RenderSize(values_.HostWidth(), values_.HostHeight(), values_.renderScale);
    values_.largeOutput = IsLargeOutput(context_.config.genericInertia, values_.renderSize);

    // "stab" must come first: the field passes and the main pass read values_.inputTexture, which
    // it may swap for the stabilised copy.
    BeginSection("stab");
    RunStabSection();
    BeginSection("fields");
    RunFieldsSection();
    BeginSection("hist");
    memory_.RunHist();
    BeginSection("pre");
    // Every program of the frame sees the same bar clock.
    values_.beatClock = AdvanceBarClock(state_.bar, context_.barPhase);
    memory_.RunPre();
    BeginSection("state");
    memory_.RunState();
    BeginSection("main");
    RunMainSection();
    BeginSection("blit");
    RunBlitSection();
    BeginSection("debris");
    debris_.Run();
    markers_.End();

    values_.SetHostViewport();
    // Returns to the host with texture unit 0 active, whatever units the passes left selected.
    glActiveTexture(GL_TEXTURE0);
    PassTimer::Report();
    context_.perfLog.FrameEnd(values_.HostWidth(), values_.HostHeight(), values_.renderScale);
    return FF_SUCCESS;
}

bool FramePipeline::EnsureFieldGrid(Size size) {
    const EffectConfig& config = context_.config;
    const int width = size.width;
    const int height = size.height;
    // A set-up that fails leaves the target it failed on empty, so a grid whose targets all
    // exist was made whole at the mask's size.
    const bool complete =
        state_.mask.Exists() && HasSize(state_.mask, width, height) && state_.blurTemp.Exists() &&
        state_.maskField.BothExist() && (!config.motionField || state_.motionField.BothExist()) &&
        state_.physics.AllExist() && (!config.genericInertia || state_.inertiaField.Exists());
    // Only the mask's size is compared; the other targets are trusted to match it because all are
    // remade together below.
    if (complete) return true;

    // Any failed set-up returns false, and Run then fails the whole frame; the next frame retries
    // because the grid is incomplete.
    if (!RemakeTarget(state_.mask, width, height, GL_RGBA16F) ||
        !RemakeTarget(state_.blurTemp, width, height, GL_RGBA16F) ||
        !RemakePair(state_.maskField, width, height, GL_RGBA16F)) {
        return false;
    }
    state_.warmUp.fieldStabiliser = kWarmUpFrames;

    if (config.motionField) {
        if (!RemakePair(state_.motionField, width, height, GL_RGBA16F)) return false;
        // Cleared so the motion pass's first read of prevTex is defined.
        ClearPair(state_.motionField);
        state_.warmUp.motion = kWarmUpFrames;
    }
    // Two physics slots form a ping-pong pair; each has its own multi-target writing physVTex and
    // physField at once.
    for (int i = 0; i < 2; ++i) {
        PhysicsFields& fields = state_.physics.slots[i];
        // Released before its attachments are remade, since it refers to the old physVTex and
        // physField textures.
        ReleaseMultiTarget(fields.outputs);
        if (!RemakeTarget(fields.physField, width, height, GL_RGBA16F) ||
            !RemakeTarget(fields.physVTex, width, height, GL_RGBA16F) ||
            !CreateMultiTarget(fields.outputs, {&fields.physVTex, &fields.physField})) {
            return false;
        }
        // The inertia field is a single target, so it is made only on the first slot's iteration.
        if (i == 0 && config.genericInertia && !RemakeTarget(state_.inertiaField, width, height, GL_RGBA16F))
            return false;
        ClearTarget(fields.physField);
        ClearTarget(fields.physVTex);
    }
    // The gradient target is larger by the margin on every side: a w x h grid gives (w + 2·margin)
    // x (h + 2·margin).
    const int border = 2 * kPhysicsGradientMargin;
    if (!RemakeTarget(state_.physics.gradient, width + border, height + border, GL_RGBA32F)) return false;
    state_.warmUp.physics = kWarmUpFrames;
    // Read by NextFrameInterval in the fields section, after the grid has been remade.
    state_.clock.restart = true;
    return true;
}

// "stab": the input stabiliser, and the reveal history while the motion reveal is active.
void FramePipeline::RunStabSection() {
    const FrameParams& params = context_.params;
    WarmUpCounters& warm = state_.warmUp;
    // Both stabilisers follow at the rate of the previous frame's interval.
    follow_ = StabiliserFollow(params.Value(FrameParam::EdgeSmooth), state_.clock.interval);
    const bool revealActive = context_.config.motionReveal && params.Value(FrameParam::MotionMode) > 0.5f &&
                              params.Value(FrameParam::Motion) > 0.001f;
    const bool person = params.Value(FrameParam::Scope) >= 0.5f;
    // With neither person smoothing nor the reveal, the host texture stays the input. Clearing
    // both flags makes the next active frame restart their warm-ups.
    if (!((person && params.Value(FrameParam::EdgeSmooth) > 0.001f) || revealActive)) {
        warm.stabiliserRanLastFrame = false;
        warm.revealActiveLastFrame = false;
        return;
    }
    if (!warm.stabiliserRanLastFrame) {
        warm.inputStabiliser = kWarmUpFrames;
        warm.reveal = kWarmUpFrames;
    }
    // The reveal can turn on while the stabiliser keeps running, so it gets its own restart.
    if (revealActive && !warm.revealActiveLastFrame) warm.reveal = kWarmUpFrames;
    warm.stabiliserRanLastFrame = true;
    warm.revealActiveLastFrame = revealActive;

    // Sized by the picture, never the allocation, so padding is neither copied nor squeezed in;
    // and never beyond the render size, which is all the passes after it can show: an 8192 x 8192
    // input on a small layer would otherwise keep two copies of its own size.
    const int width = std::min(values_.pictureWidth, values_.renderSize.width);
    // Example: a 1920 x 1080 picture with a 960 x 540 render size gives a 960 x 540 copy, so
    // resample is true.
    const int height = std::min(values_.pictureHeight, values_.renderSize.height);
    // On failure, or when the resampling program is not ready, the section returns with the host
    // texture and its maxUV still in place.
    if (!EnsureStabiliser(width, height)) return;
    const bool resample = width != values_.pictureWidth || height != values_.pictureHeight;
    if (resample && !context_.programs.ResamplingStabiliserReady()) return;
    const bool reveal = revealActive && EnsureReveal();
    // Taken before RunInputStabiliser flips the pair, so this is last frame's stabilised copy.
    const GLuint previousStabilised = state_.stabiliser.current().texture;
    RunInputStabiliser(resample ? context_.programs.resamplingStabiliser : context_.programs.inputStabiliser);
    if (reveal) RunRevealHistory(previousStabilised);
}

bool FramePipeline::EnsureStabiliser(int width, int height) {
    TargetPair& pair = state_.stabiliser;
    if (pair.BothExist() && HasSize(pair.current(), width, height)) return true;
    // The reveal pair is sized from the stabiliser, and EnsureReveal only checks existence, so a
    // resize must drop it here.
    ReleasePair(state_.reveal);
    state_.warmUp.inputStabiliser = kWarmUpFrames;
    state_.warmUp.reveal = kWarmUpFrames;
    if (!RemakePair(pair, width, height, GL_RGBA8)) {
        // Releasing makes BothExist false, so the next frame tries to make the pair again.
        ReleasePair(pair);
        return false;
    }
    // The first frames read the previous texture for faint pixels: it must not be undefined memory.
    ClearPair(pair);
    return true;
}

bool FramePipeline::EnsureReveal() {
    if (!context_.programs.RevealReady()) return false;
    if (state_.reveal.BothExist()) return true;
    const RenderTarget& stabilised = state_.stabiliser.current();
    if (!RemakePair(state_.reveal, stabilised.width, stabilised.height, GL_RGBA8)) {
        ReleasePair(state_.reveal);
        return false;
    }
    ClearPair(state_.reveal);
    // A freshly cleared history restarts the reveal's warm-up.
    state_.warmUp.reveal = kWarmUpFrames;
    return true;
}

void FramePipeline::RunInputStabiliser(ffglex::FFGLShader& program) {
    TargetPair& pair = state_.stabiliser;
    DrawPass(context_.quad, pair.other(), program,
             {{"inputTexture", values_.hostTexture}, {"prevTex", pair.current().texture}},
             [&](ffglex::FFGLShader& p) {
                 p.Set("maxUV", values_.maxU, values_.maxV);
                 // With follow_ = 0, amin is 1; a larger follow_ lowers amin.
                 p.Set("amin", 1.0f - follow_);
                 p.Set("warm", Warm(state_.warmUp.inputStabiliser));
             });
    pair.flip();
    CountDown(state_.warmUp.inputStabiliser);
    values_.inputTexture = pair.current().texture;
    // The copy holds only the picture, so its whole extent is valid.
    values_.maxU = 1.0f;
    values_.maxV = 1.0f;
}

void FramePipeline::RunRevealHistory(GLuint previousStabilised) {
    TargetPair& pair = state_.reveal;
    const FrameParams& params = context_.params;
    // The reveal only reads warm once both its own and the input stabiliser's warm-ups are over.
    const float warm = state_.warmUp.reveal < 1 && state_.warmUp.inputStabiliser < 1 ? 1.0f : 0.0f;
    // MotionSens 0 gives thr = 0.14; MotionSens 1 gives 0.03.
    const float thr = 0.14f - 0.11f * params.Value(FrameParam::MotionSens);
    const float decay = TrailDecay(params.Value(FrameParam::MotionDecay), state_.clock.interval);
    const RenderTarget& target = pair.other();
    DrawPass(context_.quad, target, context_.programs.reveal,
             {{"curTex", values_.inputTexture},
              {"prevTex", previousStabilised},
              {"histTex", pair.current().texture}},
             [&](ffglex::FFGLShader& p) {
                 p.Set("texel", 1.0f / static_cast<float>(target.width),
                       1.0f / static_cast<float>(target.height));
                 p.Set("thr", thr);
                 p.Set("decay", decay);
                 p.Set("warm", warm);
             });
    pair.flip();
    CountDown(state_.warmUp.reveal);
    // Tells RunMainSection that state_.reveal holds this frame's history and may be bound.
    revealRan_ = true;
}

// "fields": everything on the field grid.
void FramePipeline::RunFieldsSection() {
    RunMaskAndBlur();
    RunFieldStabiliser();
    // The field stabiliser and motion use the previous interval. The interval is advanced just
    // before physics, which integrates with this frame's.
    if (context_.config.motionField) RunMotion();
    state_.clock.interval = NextFrameInterval(state_.clock.restart, context_.hostTime.step);
    RunPhysics();
    RunInertiaPrefilter();
    // The hook runs with the host's viewport back in place.
    values_.SetHostViewport();
    context_.hooks.OnMainPassBegin();
}

void FramePipeline::RunMaskAndBlur() {
    const FrameParams& params = context_.params;
    const float maskMode =
        params.Value(FrameParam::Scope) >= 0.5f ? params.Value(FrameParam::MaskSource) : 2.0f;
    const float lumaKey = params.Value(FrameParam::LumaKey);
    ffglex::FFGLShader& blur = context_.programs.blur;
    DrawPass(context_.quad, state_.mask, context_.programs.mask, {{"inputTexture", values_.inputTexture}},
             [&](ffglex::FFGLShader& p) {
                 p.Set("maxUV", values_.maxU, values_.maxV);
                 p.Set("fieldTexel", values_.fieldTexelX, values_.fieldTexelY);
                 p.Set("maskMode", maskMode);
                 p.Set("lumaKey", lumaKey);
             });
    // A separable blur: horizontal into blurTemp, then vertical back into mask, so mask ends up
    // holding the blurred result.
    DrawPass(context_.quad, state_.blurTemp, blur, {{"src", state_.mask.texture}},
             [&](ffglex::FFGLShader& p) {
                 p.Set("dir", values_.fieldTexelX, 0.0f);
                 p.Set("passIndex", 0.0f);
             });
    DrawPass(context_.quad, state_.mask, blur, {{"src", state_.blurTemp.texture}},
             [&](ffglex::FFGLShader& p) {
                 p.Set("dir", 0.0f, values_.fieldTexelY);
                 p.Set("passIndex", 1.0f);
             });
}

void FramePipeline::RunFieldStabiliser() {
    TargetPair& pair = state_.maskField;
    const bool smoothing = context_.params.Value(FrameParam::EdgeSmooth) > 0.001f;
    DrawPass(context_.quad, pair.other(), context_.programs.fieldStabiliser,
             {{"curTex", state_.mask.texture}, {"prevTex", pair.current().texture}},
             [&](ffglex::FFGLShader& p) {
                 // Without edge smoothing amin is 1.0 regardless of follow_.
                 p.Set("amin", smoothing ? 1.0f - follow_ : 1.0f);
                 p.Set("warm", Warm(state_.warmUp.fieldStabiliser));
             });
    pair.flip();
    CountDown(state_.warmUp.fieldStabiliser);
}

void FramePipeline::RunMotion() {
    TargetPair& pair = state_.motionField;
    const FrameParams& params = context_.params;
    const float sens = params.Value(FrameParam::MotionSens);
    // Same trail decay formula as the reveal history, from the previous frame's interval.
    const float decay = TrailDecay(params.Value(FrameParam::MotionDecay), state_.clock.interval);
    DrawPass(context_.quad, pair.other(), context_.programs.motion,
             {{"inputTexture", values_.inputTexture}, {"prevTex", pair.current().texture}},
             [&](ffglex::FFGLShader& p) {
                 p.Set("maxUV", values_.maxU, values_.maxV);
                 p.Set("fieldTexel", values_.fieldTexelX, values_.fieldTexelY);
                 p.Set("sens", sens);
                 p.Set("decay", decay);
                 p.Set("warm", Warm(state_.warmUp.motion));
             });
    pair.flip();
    CountDown(state_.warmUp.motion);
}

// The signal's derivatives first, once per position; then one draw writes the new physVTex and
// physField: both results come from the same inputs.
void FramePipeline::RunPhysics() {
    PhysicsPair& physics = state_.physics;
    // The field stabiliser has already flipped, so this is this frame's stabilised mask.
    const GLuint field = state_.maskField.current().texture;
    DrawPass(context_.quad, physics.gradient, context_.programs.physicsGradient,
             {{"fieldTex", field}, {"physVTex", physics.current().physVTex.texture}},
             [&](ffglex::FFGLShader& p) {
                 p.Set("fieldTexel", values_.fieldTexelX, values_.fieldTexelY);
                 p.Set("dt", state_.clock.interval);
             });
    const float inertia = context_.params.Value(FrameParam::Inertia);
    // Writes the other slot's multi-target while reading the current slot; the flip afterwards
    // makes the new results current.
    DrawPass(context_.quad, physics.other().outputs, context_.programs.physics,
             {{"fieldTex", field},
              {"physTex", physics.current().physField.texture},
              {"physVTex", physics.current().physVTex.texture},
              {"gradientTex", physics.gradient.texture}},
             [&](ffglex::FFGLShader& p) {
                 p.Set("fieldTexel", values_.fieldTexelX, values_.fieldTexelY);
                 p.Set("dt", state_.clock.interval);
                 p.Set("warm", Warm(state_.warmUp.physics));
                 p.Set("inertia", inertia);
             });
    physics.flip();
    CountDown(state_.warmUp.physics);
}

void FramePipeline::RunInertiaPrefilter() {
    // The negated comparison also skips the pass when Inertia is NaN.
    if (!values_.largeOutput || !(context_.params.Value(FrameParam::Inertia) > 0.0f) ||
        !state_.inertiaField.Exists()) {
        return;
    }
    DrawPass(context_.quad, state_.inertiaField, context_.programs.inertia,
             {{"physTex", state_.physics.current().physField.texture}}, [&](ffglex::FFGLShader& p) {
                 // max(1, …) keeps a zero-width viewport from dividing by zero. Example: 1920 x
                 // 1080 gives 0.5625.
                 p.Set("aspYX", static_cast<float>(values_.HostHeight()) /
                                    static_cast<float>(std::max(1, values_.HostWidth())));
             });
}

const RenderTarget* FramePipeline::ScaledTarget() {
    // Scales of 0.999 or more count as full size and draw straight into the host framebuffer.
    if (values_.renderScale >= 0.999f || !context_.programs.BlitReady()) return nullptr;
    if (!state_.scaled.Acquire(values_.renderSize.width, values_.renderSize.height)) return nullptr;
    return &state_.scaled.Target();
}

bool FramePipeline::MainDrawsOnlyOverPerson() {
    const EffectConfig& config = context_.config;
    const FrameParams& params = context_.params;
    // The inertia shift moves where the picture is read.
    if (!config.onlyOverPerson || config.genericInertia || !values_.blockQueries) return false;
    if (params.Value(FrameParam::Scope) < 0.5f) return false;
    // The marking reads texels as the main program's linear reads weigh them: known for the
    // stabilised picture (clamped at its edges, one level), not for whatever texture a host sends.
    if (values_.inputTexture == values_.hostTexture) return false;
    // The 3D relief and the motion reveal draw outside the person; the same tests as the program's.
    if (config.make3D && params.Value(FrameParam::Studio3D) > 0.001f) return false;
    if (config.motionReveal && params.Value(FrameParam::MotionMode) > 0.5f &&
        params.Value(FrameParam::Motion) > 0.001f) {
        return false;
    }
    return context_.programs.PersonBlocksReady();
}

// "main": the effect's own program, into the host framebuffer, the scaled render target or the
// effect image target that the debris passes draw over.
void FramePipeline::RunMainSection() {
    const RenderTarget* effectImage = debris_.EffectImageTarget();
    // The debris effect image takes precedence over the scaled target; with neither, the main pass
    // draws into the framebuffer the host has bound.
    const RenderTarget* offscreen = effectImage != nullptr ? effectImage : ScaledTarget();
    std::optional<ffglex::ScopedFBOBinding> framebuffer;
    if (offscreen != nullptr) {
        ClearTarget(*offscreen);
        // The binding lives in the optional until this method returns.
        framebuffer.emplace(offscreen->framebuffer);
        glViewport(0, 0, offscreen->width, offscreen->height);
    }

    std::optional<PersonBlockDraw> blocks;
    if (MainDrawsOnlyOverPerson()) {
        // An offscreen target's viewport is its full size from the origin; otherwise the blocks
        // use the host's viewport.
        PersonBlockInputs inputs{values_.inputTexture, values_.maxU, values_.maxV, {}};
        if (offscreen != nullptr) {
            inputs.viewport[2] = offscreen->width;
            inputs.viewport[3] = offscreen->height;
        } else {
            std::copy(values_.hostViewport, values_.hostViewport + 4, inputs.viewport);
        }
        blocks.emplace(state_.personBlocks, context_.programs.personBlocks, context_.quad, inputs);
    }

    const EffectConfig& config = context_.config;
    ffglex::FFGLShader& program = context_.mainProgram;
    ffglex::ScopedShaderBinding use(program.GetGLID());
    BoundTextures bound;
    bound.Bind(program, units::kInput, "inputTexture", values_.inputTexture);
    bound.Bind(program, units::kMaskField, "maskField", state_.maskField.current().texture);
    if (config.motionField)
        bound.Bind(program, units::kMotionField, "motionField", state_.motionField.current().texture);
    bound.Bind(program, units::kPhysField, "physField", state_.physics.current().physField.texture);
    // Without this frame's history the unit stays empty and reads as no motion: still areas show the input.
    if (config.motionReveal && revealRan_)
        bound.Bind(program, units::kReveal, "revealField", state_.reveal.current().texture);
    if (config.genericInertia && values_.largeOutput)
        bound.Bind(program, units::kInertiaField, "inertiaField", state_.inertiaField.texture);
    // The memory passes add their own textures on further units.
    memory_.BindForMain(bound, program);

    program.Set("maxUV", values_.maxU, values_.maxV);
    program.Set("fieldTexel", values_.fieldTexelX, values_.fieldTexelY);
    // Onscreen, the resolution the host already sent to the main program stays in effect.
    if (offscreen != nullptr) {
        program.Set("resolution", static_cast<float>(offscreen->width),
                    static_cast<float>(offscreen->height));
    }
    program.Set("beatClock", values_.beatClock);
    // 1.0 on large outputs, the only frames where inertiaField is bound here.
    if (config.genericInertia) program.Set("fxInertiaPre", values_.largeOutput ? 1.0f : 0.0f);

    FrameHooks& hooks = context_.hooks;
    hooks.OnBeforeMainDraw();
    if (blocks) {
        blocks->Draw();
    } else {
        DrawQuad(context_.quad);
    }
    hooks.OnAfterMainDraw();
    // Only the scaled target needs the blit; an effect image is drawn over by the debris passes
    // instead.
    drewScaled_ = offscreen != nullptr && effectImage == nullptr;
}

// "blit": the scaled render target stretched over the host viewport.
void FramePipeline::RunBlitSection() {
    if (!drewScaled_) return;
    // The offscreen binding ended with RunMainSection, so the blit draws into the host's
    // framebuffer over its viewport with no extra uniforms.
    values_.SetHostViewport();
    DrawOverBound(
        context_.programs.blit, {{"src", state_.scaled.Target().texture}}, [](ffglex::FFGLShader&) {},
        [this] { DrawQuad(context_.quad); });
}

}  // namespace orv::fx
