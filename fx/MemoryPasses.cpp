/*
 * Runs the three optional memory sections of a frame and binds their results for the main pass.
 * RunHist keeps a ring of past input copies refreshed at a capture interval, RunPre draws into one
 * reduced target, and RunState iterates its program back and forth between the two sides of a
 * pair. BindForMain hands the main program the pre target, the pair's current side and the past
 * copies, newest first. Targets and clocks persist in the context's MemoryState, and a remade
 * target, a host clock that went back or a long gap restarts a section's memory.
 */
#include "MemoryPasses.h"

#include <algorithm>

#include "EffectTextureUnits.h"
#include "PassDraw.h"
#include "ffglex/ScopedBindings.h"

namespace orv::fx {
namespace {

constexpr double kCaptureResetGap = 1.5;  // seconds without a capture before every slot refills
constexpr double kStateResetGap = 1.0;    // seconds without a state frame before the state clears
// Floor on the Delay parameter in seconds: a zero or negative delay would capture every frame,
// while 0.02 at 60 fps (0.0167 s per frame) captures every other frame.
constexpr float kMinDelay = 0.02f;

}  // namespace

// Assigning a fresh MemoryState resets the write index and sets both clocks to -1, so the next
// frame of each section counts as a reset.
void ReleaseMemoryGL(MemoryState& memory) {
    for (RenderTarget& slot : memory.echoSlots) ReleaseTarget(slot);
    ReleaseTarget(memory.preTex);
    ReleasePair(memory.state);
    memory = MemoryState();
}

MemoryPasses::MemoryPasses(FrameContext& context, const FrameValues& frame)
    : context_(context), frame_(frame), memory_(context.state.memory) {}

// Only the first historyCount slots must exist; the rest are never captured into.
bool MemoryPasses::CaptureReady() const {
    for (int i = 0; i < context_.config.historyCount; ++i) {
        if (!memory_.echoSlots[i].Exists()) return false;
    }
    return true;
}

bool MemoryPasses::RefitEchoSlots(Size size) {
    const RenderTarget& first = memory_.echoSlots[0];
    // Checking the first slot's size is enough because every slot is made at the same size.
    if (CaptureReady() && first.width == size.width && first.height == size.height) return false;
    // All four slots are released, so slots beyond a smaller count are freed as well.
    for (RenderTarget& slot : memory_.echoSlots) ReleaseTarget(slot);
    for (int i = 0; i < context_.config.historyCount; ++i) {
        // Capture stays off until the next attempt when one slot cannot be made.
        if (!CreateTarget(memory_.echoSlots[i], size.width, size.height, GL_RGBA8)) return true;
    }
    return true;
}

void MemoryPasses::CaptureInto(int slot, double now) {
    DrawPass(context_.quad, memory_.echoSlots[slot], context_.programs.copy,
             {{"inputTexture", frame_.inputTexture}},
             [&](ffglex::FFGLShader& p) { p.Set("maxUV", frame_.maxU, frame_.maxV); });
    // Kept per slot so BindForMain can give each past frame its age.
    memory_.echoCaptureTimes[slot] = now;
}

// "hist": the input is copied into a ring of up to four slots at the capture interval.
void MemoryPasses::RunHist() {
    const EffectConfig& config = context_.config;
    const int count = config.historyCount;
    if (count <= 0) return;
    // True when the slots were made anew, which forces the full refill below.
    const bool remade =
        RefitEchoSlots(MemorySize(frame_.HostWidth(), frame_.HostHeight(), config.historyScale));
    if (!CaptureReady()) return;

    const double now = context_.hostTime.now;
    const double last = memory_.lastCaptureTime;
    const FrameParams& params = context_.params;
    // The Delay parameter, when present, overrides the configured interval.
    const double interval = params.Has(FrameParam::Delay)
                                ? std::max(kMinDelay, params.Value(FrameParam::Delay))
                                : config.historyInterval;
    // For example last = 10.0 and now = 11.6 gives a gap of 1.6 s, over 1.5 s, so every slot
    // refills; last = -1 means nothing was captured yet.
    const bool reset = remade || last < 0.0 || now < last || now - last > kCaptureResetGap;
    if (reset) {
        // Filling every slot with the same frame leaves no empty or stale slot for the main pass
        // to show.
        for (int i = 0; i < count; ++i) CaptureInto(i, now);
        memory_.echoWriteIndex = 0;
    } else if (now - last >= interval) {
        CaptureInto(memory_.echoWriteIndex, now);
        memory_.echoWriteIndex = (memory_.echoWriteIndex + 1) % count;
    } else {
        // Without a capture the last capture time stays, so the interval keeps counting from the
        // last real capture.
        return;
    }
    memory_.lastCaptureTime = now;
    frame_.SetHostViewport();
}

void MemoryPasses::BindFieldInputs(BoundTextures& bound, ffglex::FFGLShader& program) const {
    const PipelineState& state = context_.state;
    bound.Bind(program, units::kInput, "inputTexture", frame_.inputTexture);
    program.Set("maxUV", frame_.maxU, frame_.maxV);
    bound.Bind(program, units::kMaskField, "maskField", state.maskField.current().texture);
    program.Set("fieldTexel", frame_.fieldTexelX, frame_.fieldTexelY);
    program.Set("beatClock", frame_.beatClock);
    // The motion field exists only for effects that switch it on.
    if (context_.config.motionField)
        bound.Bind(program, units::kMotionField, "motionField", state.motionField.current().texture);
    bound.Bind(program, units::kPhysField, "physField", state.physics.current().physField.texture);
}

// "pre": the smooth, expensive part of an effect drawn smaller, for the state and main programs.
void MemoryPasses::RunPre() {
    const EffectConfig& config = context_.config;
    if (!config.pre) return;
    // A fixed width selects the fixed size and a 32-bit float target; the scaled size uses 16-bit
    // floats.
    const bool fixed = config.preFixedWidth > 0;
    const Size size = PreSize(frame_.renderSize, config.preScale, config.prePixelBudget,
                              {config.preFixedWidth, config.preFixedHeight});
    RenderTarget& preTex = memory_.preTex;
    if (preTex.width != size.width || preTex.height != size.height || !preTex.Exists()) {
        // When the target cannot be made the pass is skipped; BindForMain binds preTex only when
        // it exists.
        if (!RemakeTarget(preTex, size.width, size.height, fixed ? GL_RGBA32F : GL_RGBA16F)) return;
    }

    ffglex::FFGLShader& program = context_.programs.pre;
    ffglex::ScopedFBOBinding framebuffer(preTex.framebuffer);
    glViewport(0, 0, size.width, size.height);
    ffglex::ScopedShaderBinding use(program.GetGLID());
    context_.hooks.SendHostUniforms(program);
    // The resolution is the full render size, while preTexel is one texel of the reduced target.
    program.Set("resolution", static_cast<float>(frame_.renderSize.width),
                static_cast<float>(frame_.renderSize.height));
    BoundTextures bound;
    BindFieldInputs(bound, program);
    program.Set("preTexel", 1.0f / static_cast<float>(size.width), 1.0f / static_cast<float>(size.height));
    DrawQuad(context_.quad);
    frame_.SetHostViewport();
}

bool MemoryPasses::RefitStatePair(Size size) {
    TargetPair& pair = memory_.state;
    if (pair.BothExist() && pair.current().width == size.width && pair.current().height == size.height) {
        return false;
    }
    // A failed remake releases the pair yet still reports a remake; RunState then stops at its
    // existence check.
    if (!RemakePair(pair, size.width, size.height, GL_RGBA16F)) ReleasePair(pair);
    return true;
}

// "state": the effect's memory, drawn into a pair that survives from frame to frame.
void MemoryPasses::RunState() {
    const EffectConfig& config = context_.config;
    if (!config.state) return;
    const Size size = MemorySize(frame_.HostWidth(), frame_.HostHeight(), config.stateScale);
    const bool remade = RefitStatePair(size);

    const double now = context_.hostTime.now;
    const double last = memory_.lastStateTime;
    const bool reset = remade || last < 0.0 || now < last || now - last > kStateResetGap;
    // On reset the step is 1/60 s; otherwise the elapsed time is clamped to 1/240..1/15 s, so a
    // 0.5 s gap (under the 1 s reset gap) gives 1/15 ≈ 0.067 s.
    memory_.stateDt =
        reset ? 1.0f / 60.0f : static_cast<float>(std::clamp(now - last, 1.0 / 240.0, 1.0 / 15.0));
    // The clock advances even when the pair is missing, so a later frame does not see a stale gap.
    memory_.lastStateTime = now;
    TargetPair& pair = memory_.state;
    if (!pair.BothExist()) return;
    // A reset starts the memory from a cleared pair.
    if (reset) ClearPair(pair);

    ffglex::FFGLShader& program = context_.programs.state;
    const RenderTarget& preTex = memory_.preTex;
    // Each iteration reads the current side, writes the other and flips, so after the loop the
    // current side holds the newest state; zero iterations draw nothing.
    for (int i = 0; i < config.stateIterations; ++i) {
        ffglex::ScopedFBOBinding framebuffer(pair.other().framebuffer);
        glViewport(0, 0, size.width, size.height);
        ffglex::ScopedShaderBinding use(program.GetGLID());
        context_.hooks.SendHostUniforms(program);
        program.Set("stateIter", i);
        program.Set("resolution", static_cast<float>(frame_.HostWidth()),
                    static_cast<float>(frame_.HostHeight()));
        BoundTextures bound;
        BindFieldInputs(bound, program);
        bound.Bind(program, units::kState, "stateTex", pair.current().texture);
        program.Set("stateTexel", 1.0f / static_cast<float>(size.width),
                    1.0f / static_cast<float>(size.height));
        program.Set("stateDt", memory_.stateDt);
        // preTex is offered to the state program only when the pre section is on and its target
        // exists.
        if (config.pre && preTex.Exists()) {
            bound.Bind(program, units::kPre, "preTex", preTex.texture);
            program.Set("preTexel", 1.0f / static_cast<float>(preTex.width),
                        1.0f / static_cast<float>(preTex.height));
        }
        DrawQuad(context_.quad);
        pair.flip();
    }
    frame_.SetHostViewport();
}

void MemoryPasses::BindForMain(BoundTextures& bound, ffglex::FFGLShader& program) const {
    const EffectConfig& config = context_.config;
    const RenderTarget& preTex = memory_.preTex;
    if (config.pre && preTex.Exists()) {
        bound.Bind(program, units::kPre, "preTex", preTex.texture);
        program.Set("preTexel", 1.0f / static_cast<float>(preTex.width),
                    1.0f / static_cast<float>(preTex.height));
    }
    const TargetPair& pair = memory_.state;
    // Without both sides of the pair the main program gets no stateTex or its uniforms.
    if (config.state && pair.BothExist()) {
        bound.Bind(program, units::kState, "stateTex", pair.current().texture);
        program.Set("stateTexel", 1.0f / static_cast<float>(pair.current().width),
                    1.0f / static_cast<float>(pair.current().height));
        program.Set("stateDt", memory_.stateDt);
    }
    const int count = config.historyCount;
    if (count > 0 && CaptureReady()) {
        static const char* const kSamplers[kMaxPastFrames] = {"echoTex0", "echoTex1", "echoTex2", "echoTex3"};
        float ages[kMaxPastFrames];
        for (int i = 0; i < kMaxPastFrames; ++i) {
            // Newest first; entries beyond the count repeat the oldest capture.
            const int slot = ((memory_.echoWriteIndex - 1 - std::min(i, count - 1)) % count + count) % count;
            bound.Bind(program, units::kFirstEcho + static_cast<GLuint>(i), kSamplers[i],
                       memory_.echoSlots[slot].texture);
            // Clamped at zero in case the host time is behind a capture time.
            ages[i] =
                static_cast<float>(std::max(0.0, context_.hostTime.now - memory_.echoCaptureTimes[slot]));
        }
        // All four samplers are always bound; echoCount tells the program how many are distinct.
        program.Set("echoAge", ages[0], ages[1], ages[2], ages[3]);
        program.Set("echoCount", count);
    }
}

}  // namespace orv::fx
