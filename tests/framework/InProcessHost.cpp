/*
 * Runs test effects inside the test process by calling the plug-in's PlugMain directly.
 * SetNextProbe stores a recipe in a file-level variable, and the creation callback registered
 * below builds a ProbeEffect from it when InstantiateGL reaches the plug-in, so the recipe must be
 * set before each Instantiate. InProcessHost owns the GL context, the output framebuffer and the
 * input texture. Call wraps plug-in calls: it makes the context current, binds the output
 * framebuffer, sets the viewport and records GL state contract violations around the call. Frame
 * uploads a picture, sends the time and then runs ProcessOpenGL through Call.
 */
#include "InProcessHost.h"

#include <GL/glew.h>

#include "FFGLPluginInfo.h"
#include "PlugMain.h"

namespace orv::test {
namespace {

// Read by CreateProbe on every instantiation and never reset, so an instance created without a
// fresh SetNextProbe repeats the previous recipe.
ProbeRecipe nextRecipe;

// Frames follow the host's time here, so they repeat exactly. The plug-in reads this once.
class DemoClockEnvironment : public testing::Environment {
public:
    // Runs before any test, so the variable is in place before any instance reads it; the final 1
    // overwrites a value already in the environment.
    void SetUp() override { setenv("FX_DEMO_CLOCK", "1", 1); }
};
// Registering through a namespace-scope initialiser adds the environment during static
// initialisation, before the tests run; gtest takes ownership of the new object.
const testing::Environment* const demoClock = testing::AddGlobalTestEnvironment(new DemoClockEnvironment);

// Creation callback handed to the registration below; it always reports success.
FFResult CreateProbe(CFFGLPlugin** instance) {
    *instance = new ProbeEffect(nextRecipe);
    return FF_SUCCESS;
}

// Registers the probe as an effect with CreateProbe as its factory, so every InstantiateGL sent to
// PlugMain in this process builds a ProbeEffect.
const CFFGLPluginInfo registration(CreateProbe,
                                   PluginIdentity{"TPRB", "Probe", 2, 1, 1, 0, ff::TypeEffect, "", ""});

// PlugMain takes its argument as an FFMixed union whose pointer field is a non-const void*, hence
// the const_cast.
FFMixed Ptr(const void* pointer) {
    FFMixed mixed;
    mixed.PointerValue = const_cast<void*>(pointer);
    return mixed;
}

}  // namespace

void SetNextProbe(const ProbeRecipe& recipe) { nextRecipe = recipe; }

ProbeEffect::ProbeEffect(const ProbeRecipe& recipe) : fullMain_(recipe.fullMainProgram) {
    if (recipe.ownMotionSens) AddParam(ffglqs::ParamRange::Create("Motion_Sens", 0.5f, {0.0f, 1.0f}));
    if (recipe.hugeRange) AddParam(ffglqs::ParamRange::Create("Huge", 0.0f, {0.0f, 1e30f}));
    // A negative delay, which is the recipe's default of -1, means no Delay parameter; zero and
    // above become its default value.
    if (recipe.delay >= 0.0f) AddParam(ffglqs::ParamRange::Create("Delay", recipe.delay, {0.0f, 1.0f}));
    if (recipe.pastFrames > 0) EnableHistory(recipe.pastFrames);
    if (recipe.pre) EnablePre(0.5f, 1036800.0, recipe.preFixedWidth, recipe.preFixedHeight);
    if (recipe.state) EnableState(1.0f, recipe.stateIterations);
    if (recipe.onlyOverPerson) DrawOnlyOverPerson();
    if (recipe.brokenDebris) {
        // Static, so the texts outlive the constructor and are built only once. Only the
        // simulation shader is replaced, with one naming an undeclared identifier so that its
        // compile fails; the other four come from the built-in set.
        static const orv::fx::debris::ShaderTexts broken = {
            {"broken_sim.glsl", "#version 410 core\nvoid main() { undefinedDebris; }\n"},
            orv::fx::debris::BuiltInShaders().render,
            orv::fx::debris::BuiltInShaders().atlas,
            orv::fx::debris::BuiltInShaders().tiles,
            orv::fx::debris::BuiltInShaders().blocks};
        UseDebrisShaders(broken);
    }
    // SetupEffect comes last, after every parameter and switch the recipe asks for has been added.
    SetupEffect(recipe.shader, recipe.make3D, 0, recipe.maskKind);
}

// Without a context the output target is not made and Ready reports false; the failure is recorded
// as a non-fatal test failure carrying the error text.
InProcessHost::InProcessHost(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {
    std::string error;
    context_ = host::GLContext::Create(&error);
    EXPECT_NE(context_, nullptr) << error;
    if (context_ == nullptr) return;
    EXPECT_TRUE(host::CreateOutputTarget(width, height, &output_, &error)) << error;
}

InProcessHost::~InProcessHost() {
    // Nothing was created without a context, and the GL objects are released with their own
    // context current.
    if (context_ == nullptr) return;
    context_->MakeCurrent();
    host::ReleaseInputTexture(&input_);
    host::ReleaseOutputTarget(&output_);
}

// The check snapshots GL state before the plug-in call and appends any differences, labelled with
// name, to violations_. The default framebuffer is rebound only after the check, so that unbinding
// is never counted as a violation.
FFMixed InProcessHost::Call(FFUInt32 code, FFMixed input, FFInstanceID instance, const char* name) {
    context_->MakeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, output_.framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
    check_.CaptureBefore();
    const FFMixed result = ff::PlugMain(code, input, instance);
    check_.CheckAfter(name, &violations_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return result;
}

ProbeEffect* InProcessHost::Instantiate() {
    const FFGLViewportStruct viewport{0, 0, width_, height_};
    const FFMixed result = Call(ff::InstantiateGL, Ptr(&viewport), nullptr, "instantiate");
    // Failure is recognised only when both the integer view and the pointer view of the union
    // equal FF_FAIL, so an instance pointer whose low bits happen to match is not mistaken for a
    // failure.
    if (result.UIntValue == FF_FAIL &&
        result.PointerValue == reinterpret_cast<void*>(std::uintptr_t{FF_FAIL})) {
        return nullptr;
    }
    // CreateProbe only ever makes ProbeEffect, so the downcast through CFFGLPlugin holds.
    return static_cast<ProbeEffect*>(static_cast<CFFGLPlugin*>(result.PointerValue));
}

FFUInt32 InProcessHost::Frame(ProbeEffect* effect, const host::Picture& input, double hostTime) {
    context_->MakeCurrent();
    std::string error;
    // The input texture is recreated only when the picture's size changes; otherwise its contents
    // are updated in place.
    if (input_.width != input.width || input_.height != input.height) {
        host::ReleaseInputTexture(&input_);
        EXPECT_TRUE(host::CreateInputTexture(input, 0, 0, &input_, &error)) << error;
    } else {
        EXPECT_TRUE(host::UpdateInputTexture(input_, input, &error)) << error;
    }
    // SetTime goes straight to PlugMain, so it runs outside the contract check and without the
    // framebuffer bound. It must come before ProcessOpenGL so that the frame uses this time.
    ff::PlugMain(ff::SetTime, Ptr(&hostTime), effect);
    FFGLTextureStruct description = input_.Description();
    FFGLTextureStruct* textures[] = {&description};
    ProcessOpenGLStruct frame{1, textures, output_.framebuffer};
    return Call(ff::ProcessOpenGL, Ptr(&frame), effect, "process").UIntValue;
}

// It does not make the context current itself, and any uploaded input texture stays as it was.
FFUInt32 InProcessHost::FrameWithoutInput(ProbeEffect* effect, double hostTime) {
    ff::PlugMain(ff::SetTime, Ptr(&hostTime), effect);
    ProcessOpenGLStruct frame{0, nullptr, output_.framebuffer};
    return Call(ff::ProcessOpenGL, Ptr(&frame), effect, "process without input").UIntValue;
}

// The old target is released and the stored size updated before the plug-in is told, so later
// Calls bind the new target and use its size as the viewport.
void InProcessHost::Resize(ProbeEffect* effect, std::uint32_t width, std::uint32_t height) {
    context_->MakeCurrent();
    host::ReleaseOutputTarget(&output_);
    std::string error;
    EXPECT_TRUE(host::CreateOutputTarget(width, height, &output_, &error)) << error;
    width_ = width;
    height_ = height;
    const FFGLViewportStruct viewport{0, 0, width, height};
    ff::PlugMain(ff::Resize, Ptr(&viewport), effect);
}

void InProcessHost::SetBeat(ProbeEffect* effect, float bpm, float barPhase) {
    const SetBeatinfoStruct beat{bpm, barPhase};
    EXPECT_EQ(ff::PlugMain(ff::SetBeatInfo, Ptr(&beat), effect).UIntValue, FF_SUCCESS);
}

void InProcessHost::Deinstantiate(ProbeEffect* effect) {
    EXPECT_EQ(Call(ff::DeinstantiateGL, Ptr(nullptr), effect, "deinstantiate").UIntValue, FF_SUCCESS);
}

host::Picture InProcessHost::ReadOutput() {
    context_->MakeCurrent();
    host::Picture picture;
    std::string error;
    EXPECT_TRUE(host::ReadOutputRGBA8(output_, &picture, &error)) << error;
    return picture;
}

// The caller must make the context current. The buffer holds four floats per texel; for example,
// 128 x 32 gives 16384 floats. Afterwards the binding is reset to 0 rather than restored.
std::vector<float> ReadTexture(GLuint texture, int width, int height) {
    std::vector<float> texels(static_cast<std::size_t>(width) * height * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

}  // namespace orv::test
