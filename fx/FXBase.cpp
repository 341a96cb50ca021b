/*
 * Construction-time switches fill the config. SetupEffect then appends the common parameters,
 * resolves parameter indices, and assembles the full main program's fragment text plus every lean
 * variant that is a proper subset of it. Init compiles the framework's own programs. Each frame,
 * FrameProgram picks the leanest compiled variant the parameters allow. Render runs the pipeline
 * through a context of references to shared state, then compiles one pending variant. Clean
 * releases the GL objects and resets the variant queue.
 */
#include "FXBase.h"

#include <algorithm>
#include <cassert>

#include "CommonParams.h"
#include "FieldShaders.h"
#include "FrameContext.h"
#include "FramePipeline.h"
#include "ShaderAssembly.h"

// Hands the pipeline the effect's hooks and the host's uniforms without opening the rest of FXBase.
class FXBase::HookForwarder final : public orv::fx::FrameHooks {
public:
    // Holds a reference, and lives only for the Render call that makes it.
    explicit HookForwarder(FXBase& effect) : effect_(effect) {}

    void OnMainPassBegin() override { effect_.OnMainPassBegin(); }
    void OnBeforeMainDraw() override { effect_.OnBeforeMainDraw(); }
    void OnAfterMainDraw() override { effect_.OnAfterMainDraw(); }
    void SendHostUniforms(ffglex::FFGLShader& program) override {
        // The host's default uniforms are sent before the effect's parameters.
        effect_.SendDefaultUniforms(program);
        effect_.SendParams(program);
    }

private:
    FXBase& effect_;
};

namespace {
// Bits of a main-program variant; variant 3 keeps both blocks.
constexpr int kRelief3D = 1;
constexpr int kMotionReveal = 2;
}  // namespace

FXBase::FXBase() = default;

FXBase::~FXBase() {
    // Clean must have released the pipeline's render targets before the effect is destroyed.
    assert(orv::fx::NothingHeld(pipeline_) && "render targets still alive: GL de-initialisation did not run");
}

void FXBase::EnableState(float scale, int iterationsPerFrame) {
    config_.state = true;
    config_.stateScale = scale;
    // Zero or negative counts become one iteration per frame.
    config_.stateIterations = std::max(1, iterationsPerFrame);
}

void FXBase::EnableHistory(int pastFrames, float scale, float intervalSeconds) {
    // Clamped to 0..4, matching the four echo units from kFirstEcho.
    config_.historyCount = std::clamp(pastFrames, 0, 4);
    config_.historyScale = scale;
    config_.historyInterval = intervalSeconds;
}

void FXBase::EnablePre(float scale, double pixelBudget, int fixedWidth, int fixedHeight) {
    config_.pre = true;
    config_.preScale = scale;
    config_.prePixelBudget = pixelBudget;
    config_.preFixedWidth = fixedWidth;
    config_.preFixedHeight = fixedHeight;
}

void FXBase::SetupEffect(const std::string& fragmentSource, bool make3D, int autoDebrisMaterial,
                         int maskKind) {
    // Out-of-range materials are clamped, so 12 becomes 9 and -1 becomes 0.
    config_.autoDebrisMaterial = std::clamp(autoDebrisMaterial, 0, 9);
    config_.make3D = make3D;

    orv::fx::CommonParamChoices choices;
    // An effect that declares its own "Motion_Sens" gets neither the motion parameters nor the
    // motion field and reveal.
    choices.addMotion = FindParam("Motion_Sens") == nullptr;
    config_.motionField = choices.addMotion;
    config_.motionReveal = choices.addMotion;
    config_.genericInertia = orv::fx::NeedsGenericInertia(fragmentSource);
    choices.add3D = make3D;
    choices.mask = orv::fx::MaskDefaultFromKind(maskKind);
    for (auto& param : orv::fx::MakeCommonParams(choices)) AddParam(std::move(param));

    // Covers the effect's own parameters as well as the common ones just appended.
    for (FFUInt32 i = 0; i < GetNumParams(); ++i) {
        SetParamDisplayName(i, orv::fx::DisplayNameFor(GetParam(i)->GetName()));
    }
    // Resolved only after the list is complete, so the indices include the common parameters.
    frameParams_ = orv::fx::ResolveFrameParams(GetParams());

    orv::fx::AssemblySwitches switches;
    switches.genericInertia = config_.genericInertia;
    switches.make3D = make3D;
    switches.motionReveal = config_.motionReveal;
    SetFragmentShader(orv::fx::MainFragmentParts(fragmentSource, switches, sourceName_));
    // With both 3D and reveal, fullVariant_ is 3 and variants 0, 1 and 2 are assembled. With 3D
    // alone it is 1, and only variant 0 is assembled, since 2 and 3 hold bit 1.
    fullVariant_ = (make3D ? kRelief3D : 0) | (config_.motionReveal ? kMotionReveal : 0);
    for (int variant = 0; variant < kMainVariantCount; ++variant) {
        // Only subsets of the full program, and never the full one again.
        if ((variant & ~fullVariant_) != 0 || variant == fullVariant_) continue;
        orv::fx::AssemblySwitches lean = switches;
        lean.make3D = (variant & kRelief3D) != 0;
        lean.motionReveal = (variant & kMotionReveal) != 0;
        mainVariantParts_[variant] = orv::fx::MainFragmentParts(fragmentSource, lean, sourceName_);
    }
    // Left empty when the feature is off, which is what the getters report.
    if (config_.pre) preParts_ = orv::fx::PreFragmentParts(fragmentSource, sourceName_);
    if (config_.state) stateParts_ = orv::fx::StateFragmentParts(fragmentSource, sourceName_);
}

std::shared_ptr<ffglqs::Param> FXBase::FindParam(const std::string& name) const {
    for (const auto& param : GetParams()) {
        if (param->GetName() == name) return param;
    }
    return nullptr;
}

std::shared_ptr<ffglqs::ParamOption> FXBase::FindOptionParam(const std::string& name) const {
    // Null both when no parameter has the name and when the first match is of another kind.
    return std::dynamic_pointer_cast<ffglqs::ParamOption>(FindParam(name));
}

std::shared_ptr<ffglqs::ParamText> FXBase::FindTextParam(const std::string& name) const {
    return std::dynamic_pointer_cast<ffglqs::ParamText>(FindParam(name));
}

bool FXBase::CompileEffectProgram(ffglex::FFGLShader& program, const std::vector<ShaderPart>& code) {
    // Pairs the SDK's vertex code with the assembled fragment text.
    return program.Compile(GetVertexCode(), BuildFragmentText(code));
}

bool FXBase::CompileFrameworkPrograms() {
    const std::string vertex(orv::glsl::fullscreen_vert);
    auto compile = [&vertex](ffglex::FFGLShader& program, std::string_view fragment) {
        return program.Compile(vertex, std::string(fragment));
    };
    orv::fx::FrameworkPrograms& p = programs_;
    // The && chain stops at the first failure. Each "!flag ||" term skips the compile for a
    // feature the effect does not use.
    return compile(p.mask, orv::glsl::mask_frag) && compile(p.blur, orv::glsl::blur_frag) &&
           (!config_.motionField || compile(p.motion, orv::glsl::motion_frag)) &&
           (!config_.state || CompileEffectProgram(p.state, stateParts_)) &&
           (!config_.pre || CompileEffectProgram(p.pre, preParts_)) &&
           (config_.historyCount == 0 || compile(p.copy, orv::glsl::copy_frag)) &&
           compile(p.physicsGradient, orv::glsl::physics_gradient_frag) &&
           compile(p.physics, orv::glsl::physics_frag) &&
           compile(p.inputStabiliser, orv::glsl::input_stab_frag) &&
           compile(p.fieldStabiliser, orv::glsl::field_stab_frag) &&
           (!config_.genericInertia || compile(p.inertia, orv::glsl::inertia_frag));
}

void FXBase::CompileNextMainVariant() {
    while (nextVariant_ < kMainVariantCount && mainVariantParts_[nextVariant_].empty()) ++nextVariant_;
    if (nextVariant_ == kMainVariantCount) return;
    // One that does not compile is not tried again: its frames keep the full program, which draws
    // the same picture.
    CompileEffectProgram(mainVariants_[nextVariant_], mainVariantParts_[nextVariant_]);
    ++nextVariant_;
}

// Fails when any framework program fails to compile.
FFResult FXBase::Init() { return CompileFrameworkPrograms() ? FF_SUCCESS : FF_FAIL; }

// The generated main takes the 3D relief only above 0.001 and the reveal only in "Motion" mode
// with "Motion" above 0.001: the same tests in the same float arithmetic, so a variant without a
// block draws exactly what the full program draws when that block is not taken.
ffglex::FFGLShader& FXBase::FrameProgram() {
    using orv::fx::FrameParam;
    const orv::fx::FrameParams params(frameParams_, FrameValues());
    int variant = 0;
    // For example, in an effect with both blocks, "Studio_3D" at 0 with "Motion" mode and "Motion"
    // at 1 gives variant 2, the reveal without the relief.
    if ((fullVariant_ & kRelief3D) && params.Value(FrameParam::Studio3D) > 0.001f) variant |= kRelief3D;
    if ((fullVariant_ & kMotionReveal) && params.Value(FrameParam::MotionMode) > 0.5f &&
        params.Value(FrameParam::Motion) > 0.001f) {
        variant |= kMotionReveal;
    }
    // The full variant, or a variant not yet compiled, draws with the SDK's program.
    const bool lean = variant != fullVariant_ && mainVariants_[variant].IsReady();
    return lean ? mainVariants_[variant] : shader_;
}

void FXBase::Clean() {
    for (ffglex::FFGLShader& variant : mainVariants_) variant.FreeGLResources();
    // Reset so that all variants compile again after the next GL initialisation.
    nextVariant_ = 0;
    programs_.ReleaseAll();
    perfLog_.ReleaseGL();
    orv::fx::ReleasePipelineGL(pipeline_);
}

// Programs are shared by the share group and stay where they are.
void FXBase::MoveContextObjects(void* from, bool remake) {
    perfLog_.MoveContext(from);
    orv::fx::MovePipelineContextObjects(pipeline_, from, remake);
}

FFResult FXBase::Render(const ProcessOpenGLStruct& frame, ffglex::FFGLShader& program) {
    HookForwarder hooks(*this);
    orv::fx::FrameContext context{config_,           programs_,
                                  pipeline_,         quad_,
                                  program,           hooks,
                                  perfLog_,          orv::fx::FrameParams(frameParams_, FrameValues()),
                                  GetViewport(),     GetHostSeconds(),
                                  GetBeat().barPhase};
    const FFResult result = orv::fx::FramePipeline(context, frame).Run();
    // Runs after the frame is drawn, so this frame's output does not wait on the compile.
    CompileNextMainVariant();
    return result;
}
