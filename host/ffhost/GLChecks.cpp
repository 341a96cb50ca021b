#include "GLChecks.h"

#include <algorithm>
#include <cmath>

#include "GLObjectCount.h"

namespace ffhost {
namespace {

constexpr std::uint32_t kWidth = 320, kHeight = 180;
constexpr std::uint32_t kResizedWidth = 200, kResizedHeight = 120;
constexpr int kFrames = 4;
constexpr int kCycles = 4;
// Names above this are not looked at when counting live objects; a few instances make far fewer.
constexpr unsigned int kHighestName = 1u << 14;
// One step of 8-bit colour: premultiplied colour may exceed alpha by rounding, not more.
constexpr float kColourTolerance = 1.0f / 255.0f + 1e-4f;

bool IsGLErrorLine(const std::string& violation) {
    return violation.find("GL error left behind") != std::string::npos;
}

// Instantiate, frames, resize, frames, de-instantiate: every contract violation, or the reason
// the run could not be completed.
struct LifecycleRun {
    std::vector<std::string> violations;
    std::string failure;
};

LifecycleRun RunLifecycle(const ValidationTarget& target) {
    LifecycleRun run;
    auto instance = NewCheckedInstance(target, kWidth, kHeight, &run.failure);
    if (!instance) return run;
    const bool completed = ProcessDemoFrames(*instance, 0, kFrames, &run.failure) &&
                           instance->Resize(kResizedWidth, kResizedHeight, &run.failure) &&
                           ProcessDemoFrames(*instance, kFrames, kFrames, &run.failure);
    std::string releaseError;
    if (!instance->Release(&releaseError) && completed) run.failure = releaseError;
    run.violations = instance->ContractViolations();
    return run;
}

}  // namespace

void CheckLifecycle(const ValidationTarget& target, CheckResult* result) {
    const LifecycleRun run = RunLifecycle(target);
    if (!run.failure.empty()) result->Note(Verdict::Fail, run.failure);
    std::vector<std::string> stateViolations;
    for (const std::string& violation : run.violations) {
        if (!IsGLErrorLine(violation)) stateViolations.push_back(violation);
    }
    NoteViolations(stateViolations, result);
    if (result->evidence.empty()) {
        result->Note(Verdict::Pass, "codes 18, 17 x" + std::to_string(2 * kFrames) + ", 23, 19 at " +
                                        std::to_string(kWidth) + "x" + std::to_string(kHeight) + " then " +
                                        std::to_string(kResizedWidth) + "x" + std::to_string(kResizedHeight) +
                                        ": state as the host left it after each GL call");
    }
    return;
}

void CheckGLErrors(const ValidationTarget& target, CheckResult* result) {
    const LifecycleRun run = RunLifecycle(target);
    if (!run.failure.empty()) result->Note(Verdict::Fail, run.failure);
    std::vector<std::string> errors;
    for (const std::string& violation : run.violations) {
        if (IsGLErrorLine(violation)) errors.push_back(violation);
    }
    NoteViolations(errors, result);
    if (result->evidence.empty()) result->Note(Verdict::Pass, "glGetError is clear after codes 18, 17, 19");
    return;
}

void CheckTwoInstances(const ValidationTarget& target, CheckResult* result) {
    std::string error;
    auto first = NewCheckedInstance(target, kWidth, kHeight, &error);
    auto second = first ? NewCheckedInstance(target, kResizedWidth, kResizedHeight, &error) : nullptr;
    if (!first || !second) {
        result->Note(Verdict::Fail, (first ? "the second instance: " : "the first instance: ") + error);
        if (first) first->Release(&error);
        return;
    }
    const auto step = [result](const char* what, bool done, const std::string& why) {
        if (!done) result->Note(Verdict::Fail, std::string(what) + ": " + why);
        return done;
    };
    step("frames of the first", ProcessDemoFrames(*first, 0, 2, &error), error) &&
        step("frames of the second", ProcessDemoFrames(*second, 0, 2, &error), error) &&
        step("the first again", ProcessDemoFrames(*first, 2, 1, &error), error) &&
        step("releasing the first", first->Release(&error), error) &&
        step("the second after the first is gone", ProcessDemoFrames(*second, 2, 2, &error), error);
    first->Release(&error);
    step("releasing the second", second->Release(&error), error);
    NoteViolations(first->ContractViolations(), result);
    NoteViolations(second->ContractViolations(), result);
    if (result->evidence.empty())
        result->Note(Verdict::Pass,
                     "both draw in turn; the second keeps drawing after the first is released");
    return;
}

void CheckMissingInput(const ValidationTarget& target, CheckResult* result) {
    std::string error;
    auto instance = NewCheckedInstance(target, kWidth, kHeight, &error);
    if (!instance) {
        result->Note(Verdict::Fail, error);
        return;
    }
    const host::FrameTiming timing;
    const bool drewWithout = instance->ProcessTexture(nullptr, timing, &error);
    result->Note(Verdict::Pass,
                 std::string("no input texture: ") + (drewWithout ? "drew a frame" : "refused"));
    host::InputTexture zeroSized;
    if (host::CreateInputTexture(host::Picture::Blank(1, 1), 0, 0, &zeroSized, &error)) {
        host::InputTexture described = zeroSized;
        described.width = described.height = described.hardwareWidth = described.hardwareHeight = 0;
        const bool drewZero = instance->ProcessTexture(&described, timing, &error);
        result->Note(Verdict::Pass, std::string("0x0 input: ") + (drewZero ? "drew a frame" : "refused"));
        std::vector<float> rgba;
        if (drewZero && instance->ReadOutputFloats(&rgba, &error) &&
            std::any_of(rgba.begin(), rgba.end(), [](float v) { return !std::isfinite(v); })) {
            result->Note(Verdict::Fail, "the frame drawn from a 0x0 input holds NaN or infinite values");
        }
        host::ReleaseInputTexture(&zeroSized);
    }
    if (!ProcessDemoFrames(*instance, 0, 2, &error))
        result->Note(Verdict::Fail, "a normal frame afterwards failed: " + error);
    std::string releaseError;
    if (!instance->Release(&releaseError)) result->Note(Verdict::Fail, releaseError);
    NoteViolations(instance->ContractViolations(), result);
    return;
}

void CheckOutputColour(const ValidationTarget& target, CheckResult* result) {
    std::string error;
    auto instance = NewCheckedInstance(target, kWidth, kHeight, &error);
    if (!instance) {
        result->Note(Verdict::Fail, error);
        return;
    }
    std::size_t notFinite = 0, colourAboveAlpha = 0, outside = 0;
    std::vector<float> rgba;
    for (int frame = 0; frame < kFrames; ++frame) {
        if (!ProcessDemoFrames(*instance, frame, 1, &error) || !instance->ReadOutputFloats(&rgba, &error)) {
            result->Note(Verdict::Fail, "frame " + std::to_string(frame) + ": " + error);
            break;
        }
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            const float* px = &rgba[i];
            if (!std::isfinite(px[0]) || !std::isfinite(px[1]) || !std::isfinite(px[2]) ||
                !std::isfinite(px[3])) {
                ++notFinite;
                continue;
            }
            if (std::max({px[0], px[1], px[2]}) > px[3] + kColourTolerance) ++colourAboveAlpha;
            if (std::min({px[0], px[1], px[2], px[3]}) < 0.0f ||
                std::max({px[0], px[1], px[2], px[3]}) > 1.0f)
                ++outside;
        }
    }
    std::string releaseError;
    if (!instance->Release(&releaseError)) result->Note(Verdict::Fail, releaseError);
    const std::string frames = " over " + std::to_string(kFrames) + " frames";
    if (notFinite)
        result->Note(Verdict::Fail, std::to_string(notFinite) + " pixels hold NaN or infinity" + frames);
    if (colourAboveAlpha) {
        result->Note(Verdict::Fail, std::to_string(colourAboveAlpha) +
                                        " pixels have colour above their alpha (not premultiplied)" + frames);
    }
    if (outside) {
        result->Note(Verdict::Warn, std::to_string(outside) +
                                        " pixels hold values outside 0..1, which 8-bit hosts clip" + frames);
    }
    if (result->evidence.empty())
        result->Note(Verdict::Pass, "every pixel finite, in 0..1 and colour <= alpha" + frames);
    return;
}

void CheckGLObjects(const ValidationTarget& target, CheckResult* result) {
    const auto cycle = [&target](std::string* error) {
        auto instance = NewCheckedInstance(target, kWidth, kHeight, error);
        if (!instance) return false;
        const bool drew = ProcessDemoFrames(*instance, 0, 2, error);
        return instance->Release(error) && drew;
    };
    std::string error;
    // The first cycle may make objects a plug-in keeps for the whole process on purpose.
    if (!cycle(&error)) {
        result->Note(Verdict::Fail, error);
        return;
    }
    target.context->MakeCurrent();
    const host::GLObjectCount before = host::CountLiveGLObjects(kHighestName);
    for (int i = 0; i < kCycles; ++i) {
        if (!cycle(&error)) {
            result->Note(Verdict::Fail, "cycle " + std::to_string(i + 1) + ": " + error);
            return;
        }
    }
    target.context->MakeCurrent();
    const host::GLObjectCount after = host::CountLiveGLObjects(kHighestName);
    for (const std::string& growth : host::GLObjectGrowth(before, after))
        result->Note(Verdict::Fail, growth + " after " + std::to_string(kCycles) + " more cycles");
    if (result->evidence.empty()) {
        result->Note(Verdict::Pass, "live GL objects unchanged over " + std::to_string(kCycles) +
                                        " cycles of instantiate, 2 frames, de-instantiate");
    }
    return;
}

}  // namespace ffhost
