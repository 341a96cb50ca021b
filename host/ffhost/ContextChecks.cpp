/*
 * Runs two checks of `ffhost validate`. CheckThreads releases the GL context so that a short-lived
 * thread can create the instance there, then draws demo frames with it from the calling thread.
 * CheckTwoContexts creates two instances in the target's context and one in a second context,
 * draws the same frames with all three in turn, and flags the plug-in only when the first two
 * agree and the third differs. Both checks record failures in the CheckResult and add a pass note
 * only when nothing else was noted.
 */
#include "ContextChecks.h"

#include <cmath>
#include <thread>

#include "CrashGuard.h"

namespace ffhost {
namespace {

constexpr std::uint32_t kWidth = 160, kHeight = 90;
constexpr int kFrames = 3;
// Two frames count as the same when fewer than one pixel in this many differ.
constexpr std::size_t kSameFrameShare = 20;
constexpr float kSameColour = 2.0f / 255.0f;

// A pixel differs when any channel is more than 2/255 off, and the negated <= also counts NaN as a
// difference. Two frames are the same when at most a twentieth of their pixels differ: with 160x90
// = 14400 pixels, that is 720.
bool SameFrame(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
            if (!(std::abs(a[i + c] - b[i + c]) <= kSameColour)) {
                ++differing;
                break;
            }
        }
    }
    return differing <= a.size() / 4 / kSameFrameShare;
}

// Only reports whether any value in the readback is non-zero; the caller uses it to word the
// failure message.
bool DrewAnything(const std::vector<float>& rgba) {
    for (float value : rgba) {
        if (value != 0.0f) return true;
    }
    return false;
}

// Draws frame `frame`, and reads it back after the last; notes a failure naming `who`.
bool DrawFrame(const ValidationTarget& target, host::PluginInstance& instance, int frame,
               const std::string& who, std::vector<float>* rgba, CheckResult* result) {
    std::string error;
    // Only the last frame is read back. Earlier frames just advance the plug-in, and the
    // comparison uses the final picture.
    const bool last = frame == kFrames - 1;
    if (ProcessDemoFrames(target, instance, frame, 1, &error) &&
        (!last || instance.ReadOutputFloats(rgba, &error)))
        return true;
    result->Note(Verdict::Fail, who + ": " + error);
    return false;
}

}  // namespace

void CheckThreads(const ValidationTarget& target, CheckResult* result) {
    // The context must first be released on this thread, because a GL context is current on at
    // most one thread at a time.
    if (!target.context || !target.context->ReleaseCurrent()) {
        result->Note(Verdict::Fail, "the context cannot be handed to another thread");
        return;
    }
    std::unique_ptr<host::PluginInstance> instance;
    std::string error;
    // The thread is joined at once, so only the instantiation runs there, and the references it
    // captures stay valid throughout. It releases the context before ending so that this thread
    // can draw with it.
    std::thread([&] {
        instance = NewCheckedInstance(target, kWidth, kHeight, &error);
        target.context->ReleaseCurrent();
    }).join();
    if (!instance) {
        result->Note(Verdict::Fail, "instantiating on a thread of its own: " + error);
        return;
    }
    // Sets a crash detail so that a crash or hang during the cross-thread drawing names this
    // situation in its report. It is cleared once the drawing ends.
    SetCrashDetail("on a thread other than the one that ran code 18");
    if (!ProcessDemoFrames(target, *instance, 0, kFrames, &error)) {
        result->Note(Verdict::Fail, "instantiated on one thread, drawn on another: " + error +
                                        "; hosts do this, so keep no per-thread state between calls");
    }
    SetCrashDetail("");
    std::string releaseError;
    // A failed release and any contract violations are recorded even when the drawing already
    // failed.
    if (!instance->Release(&releaseError)) result->Note(Verdict::Fail, releaseError);
    NoteViolations(instance->ContractViolations(), result);
    if (result->evidence.empty()) {
        result->Note(Verdict::Pass,
                     "code 18 on one thread; codes 17 x" + std::to_string(kFrames) + " and 19 on another");
    }
}

void CheckTwoContexts(const ValidationTarget& target, CheckResult* result) {
    std::string error;
    const std::unique_ptr<host::GLContext> second = host::GLContext::Create(&error);
    if (!target.context || !second) {
        result->Note(Verdict::Fail, "no second OpenGL context: " + error);
        return;
    }
    // Two instances in the first context tell whether the plug-in draws the same frame the same
    // way at all; the third, in the second context, must then draw it so too.
    auto first = NewCheckedInstance(target, kWidth, kHeight, &error);
    // Each instance is created only if the one before it was. `error` then holds the message of
    // whichever one failed, and the prefix names the second-context instance only when the first
    // two exist.
    auto twin = first ? NewCheckedInstance(target, kWidth, kHeight, &error) : nullptr;
    auto other = twin ? NewCheckedInstance(target, kWidth, kHeight, &error, second.get()) : nullptr;
    if (!other) {
        result->Note(Verdict::Fail, std::string(twin ? "the instance in the second context: " : "") + error);
    }
    std::vector<float> a, b, c;
    // Frame by frame in turn, as a host with two outputs draws them.
    bool drawn = other != nullptr;
    // Each frame is drawn in the order first, other, twin, and the loop stops at the first draw
    // that fails.
    for (int frame = 0; drawn && frame < kFrames; ++frame) {
        drawn = DrawFrame(target, *first, frame, "the first context", &a, result) &&
                DrawFrame(target, *other, frame, "the second context", &c, result) &&
                DrawFrame(target, *twin, frame, "the first context's second instance", &b, result);
    }
    // Releases whichever instances exist, including after a failure partway through.
    for (auto* instance : {&first, &twin, &other}) {
        if (*instance && !(*instance)->Release(&error)) result->Note(Verdict::Fail, error);
    }
    if (other) NoteViolations(other->ContractViolations(), result);
    // If the two instances in the first context disagree, the plug-in does not draw a frame the
    // same way twice, so a difference in the second context is not held against it.
    if (drawn && SameFrame(a, b) && !SameFrame(a, c)) {
        result->Note(Verdict::Fail,
                     std::string("the instance in a second context drew ") +
                         (DrewAnything(c) ? "another picture" : "nothing") +
                         " where the first context's instances agree: GL objects belong to one "
                         "context, so make them per instance, not once per process");
    }
    if (result->evidence.empty()) {
        result->Note(Verdict::Pass, "instances in two contexts, drawn in turn, draw the same " +
                                        std::to_string(kWidth) + "x" + std::to_string(kHeight) + " frame");
    }
}

}  // namespace ffhost
