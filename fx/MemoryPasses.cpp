// The frame pipeline's optional memory sections: past frames ("hist"), the pre pass ("pre") and
// the state memory ("state"), and what the main pass binds of them.
#include <algorithm>
#include <cmath>

#include "FramePipeline.h"

namespace orv::fx {
namespace {

constexpr double kCaptureResetGap = 1.5;  // seconds without a capture before every slot refills
constexpr double kStateResetGap = 1.0;    // seconds without a state frame before the state clears
constexpr float kMinDelay = 0.02f;

}  // namespace

bool FramePipeline::EnsureEchoSlots(Size size) {
    const int count = effect_.config_.historyCount;
    if (progress_.echoWidth == size.width && progress_.echoHeight == size.height &&
        state_.echoSlots[0].Exists()) {
        return false;
    }
    for (RenderTarget& slot : state_.echoSlots) ReleaseTarget(slot);
    progress_.echoWidth = 0;
    progress_.echoHeight = 0;
    for (int i = 0; i < count; ++i) {
        if (!CreateTarget(state_.echoSlots[i], size.width, size.height, GL_RGBA8)) return true;
    }
    progress_.echoWidth = size.width;
    progress_.echoHeight = size.height;
    return true;
}

void FramePipeline::CaptureInto(int slot, double now) {
    DrawPass(state_.echoSlots[slot], effect_.programs_.copy, {{0, "inputTexture", inputTexture_}},
             [&](ffglex::FFGLShader& p) { p.Set("maxUV", maxU_, maxV_); });
    progress_.echoCaptureTimes[slot] = now;
}

// "hist": the input is copied into a ring of up to four slots at the capture interval.
void FramePipeline::RunHistSection() {
    const int count = effect_.config_.historyCount;
    if (count <= 0) return;
    const bool remade =
        EnsureEchoSlots(MemorySize(hostViewport_[2], hostViewport_[3], effect_.config_.historyScale));
    if (progress_.echoWidth == 0) return;

    const double now = effect_.GetHostTime();
    const double last = progress_.lastCaptureTime;
    const auto delay = effect_.FindParam("Delay");
    const double interval =
        delay != nullptr ? std::max(kMinDelay, delay->GetValue()) : effect_.config_.historyInterval;
    const bool reset = remade || last < 0.0 || now < last || now - last > kCaptureResetGap;
    if (reset) {
        for (int i = 0; i < count; ++i) CaptureInto(i, now);
        progress_.echoWriteIndex = 0;
    } else if (now - last >= interval) {
        CaptureInto(progress_.echoWriteIndex, now);
        progress_.echoWriteIndex = (progress_.echoWriteIndex + 1) % count;
    } else {
        return;
    }
    progress_.lastCaptureTime = now;
    SetHostViewport();
}

void FramePipeline::BindFieldInputs(BoundTextures& bound, ffglex::FFGLShader& program) {
    bound.Bind(program, 0, "inputTexture", inputTexture_);
    program.Set("maxUV", maxU_, maxV_);
    bound.Bind(program, 1, "maskField", state_.maskField.current().texture);
    program.Set("fieldTexel", fieldTexelX_, fieldTexelY_);
    program.Set("beatClock", beatClock_);
    if (effect_.config_.motionField)
        bound.Bind(program, 3, "motionField", state_.motionField.current().texture);
    bound.Bind(program, 5, "physField", state_.physField.current().texture);
}

// "pre": the smooth, expensive part of an effect drawn smaller, for the state and main programs.
void FramePipeline::RunPreSection() {
    const FXBase::Config& config = effect_.config_;
    if (!config.pre) return;
    const bool fixed = config.preFixedWidth > 0;
    const Size size = PreSize(renderSize_, config.preScale, config.prePixelBudget,
                              {config.preFixedWidth, config.preFixedHeight});
    if (progress_.preWidth != size.width || progress_.preHeight != size.height || !state_.preTex.Exists()) {
        progress_.preWidth = 0;
        progress_.preHeight = 0;
        if (!RemakeTarget(state_.preTex, size.width, size.height, fixed ? GL_RGBA32F : GL_RGBA16F)) return;
        progress_.preWidth = size.width;
        progress_.preHeight = size.height;
    }

    ffglex::FFGLShader& program = effect_.programs_.pre;
    ffglex::ScopedFBOBinding framebuffer(state_.preTex.framebuffer);
    glViewport(0, 0, size.width, size.height);
    ffglex::ScopedShaderBinding use(program.GetGLID());
    effect_.SendDefaultUniforms(program);
    effect_.SendParams(program);
    program.Set("resolution", static_cast<float>(renderSize_.width), static_cast<float>(renderSize_.height));
    BoundTextures bound;
    BindFieldInputs(bound, program);
    program.Set("preTexel", 1.0f / static_cast<float>(size.width), 1.0f / static_cast<float>(size.height));
    effect_.quad_.Draw();
    SetHostViewport();
}

bool FramePipeline::EnsureStatePair(Size size) {
    if (progress_.stateWidth == size.width && progress_.stateHeight == size.height &&
        state_.state.BothExist()) {
        return false;
    }
    progress_.stateWidth = 0;
    progress_.stateHeight = 0;
    if (!RemakePair(state_.state, size.width, size.height, GL_RGBA16F)) {
        ReleasePair(state_.state);
        return true;
    }
    progress_.stateWidth = size.width;
    progress_.stateHeight = size.height;
    return true;
}

// "state": the effect's memory, drawn into a pair that survives from frame to frame.
void FramePipeline::RunStateSection() {
    const FXBase::Config& config = effect_.config_;
    if (!config.state) return;
    const Size size = MemorySize(hostViewport_[2], hostViewport_[3], config.stateScale);
    const bool remade = EnsureStatePair(size);

    const double now = effect_.GetHostTime();
    const double last = progress_.lastStateTime;
    const bool reset = remade || last < 0.0 || now < last || now - last > kStateResetGap;
    progress_.stateDt =
        reset ? 1.0f / 60.0f : static_cast<float>(std::clamp(now - last, 1.0 / 240.0, 1.0 / 15.0));
    progress_.lastStateTime = now;
    if (progress_.stateWidth == 0) return;
    if (reset) ClearPair(state_.state);

    ffglex::FFGLShader& program = effect_.programs_.state;
    for (int i = 0; i < config.stateIterations; ++i) {
        TargetPair& pair = state_.state;
        ffglex::ScopedFBOBinding framebuffer(pair.other().framebuffer);
        glViewport(0, 0, size.width, size.height);
        ffglex::ScopedShaderBinding use(program.GetGLID());
        effect_.SendDefaultUniforms(program);
        effect_.SendParams(program);
        program.Set("stateIter", i);
        program.Set("resolution", static_cast<float>(hostViewport_[2]), static_cast<float>(hostViewport_[3]));
        BoundTextures bound;
        BindFieldInputs(bound, program);
        bound.Bind(program, 8, "stateTex", pair.current().texture);
        program.Set("stateTexel", 1.0f / static_cast<float>(size.width),
                    1.0f / static_cast<float>(size.height));
        program.Set("stateDt", progress_.stateDt);
        if (config.pre && state_.preTex.Exists()) {
            bound.Bind(program, 4, "preTex", state_.preTex.texture);
            program.Set("preTexel", 1.0f / static_cast<float>(progress_.preWidth),
                        1.0f / static_cast<float>(progress_.preHeight));
        }
        effect_.quad_.Draw();
        pair.flip();
    }
    SetHostViewport();
}

void FramePipeline::BindMemoryTextures(BoundTextures& bound, ffglex::FFGLShader& program) {
    const FXBase::Config& config = effect_.config_;
    if (config.pre && state_.preTex.Exists() && progress_.preWidth > 0) {
        bound.Bind(program, 4, "preTex", state_.preTex.texture);
        program.Set("preTexel", 1.0f / static_cast<float>(progress_.preWidth),
                    1.0f / static_cast<float>(progress_.preHeight));
    }
    if (config.state && state_.state.BothExist()) {
        bound.Bind(program, 8, "stateTex", state_.state.current().texture);
        program.Set("stateTexel", 1.0f / static_cast<float>(progress_.stateWidth),
                    1.0f / static_cast<float>(progress_.stateHeight));
        program.Set("stateDt", progress_.stateDt);
    }
    const int count = config.historyCount;
    if (count > 0 && progress_.echoWidth > 0) {
        static const char* const kSamplers[4] = {"echoTex0", "echoTex1", "echoTex2", "echoTex3"};
        const double now = effect_.GetHostTime();
        float ages[4];
        for (int i = 0; i < 4; ++i) {
            // Newest first; entries beyond the count repeat the oldest capture.
            const int slot =
                ((progress_.echoWriteIndex - 1 - std::min(i, count - 1)) % count + count) % count;
            bound.Bind(program, 9 + i, kSamplers[i], state_.echoSlots[slot].texture);
            ages[i] = static_cast<float>(std::max(0.0, now - progress_.echoCaptureTimes[slot]));
        }
        program.Set("echoAge", ages[0], ages[1], ages[2], ages[3]);
        program.Set("echoCount", count);
    }
}

}  // namespace orv::fx
