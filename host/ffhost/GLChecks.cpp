/*
 * Conformance checks run against a plug-in target. Each check makes instances with
 * NewCheckedInstance, drives frames with ProcessDemoFrames and records verdicts in a CheckResult
 * through Note and NoteViolations. Several checks add a Pass only when nothing else was noted. The
 * lifecycle and GL-error checks each make their own lifecycle run and take complementary halves of
 * its contract violations. The other checks probe missing or zero-sized input, output colour
 * ranges, undrawn pixels found through a sentinel clear colour, padded input textures compared
 * with unpadded ones, and a sweep of frame sizes.
 */
#include "GLChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "GlewLoader.h"
#include "InputTexture.h"
#include "NumberText.h"

namespace ffhost {
namespace {

// The base frame size and the size that lifecycle runs resize to. CheckTwoInstances makes its
// second instance at the second size.
constexpr std::uint32_t kWidth = 320, kHeight = 180;
constexpr std::uint32_t kResizedWidth = 200, kResizedHeight = 120;
// Frames per phase. The lifecycle run draws this many before and after resizing, eight in all.
constexpr int kFrames = 4;
// One step of 8-bit colour: premultiplied colour may exceed alpha by rounding, not more.
constexpr float kColourTolerance = 1.0f / 255.0f + 1e-4f;

// Sorts violations by their text alone. CheckLifecycle keeps the lines without this phrase and
// CheckGLErrors keeps the lines with it.
bool IsGLErrorLine(const std::string& violation) {
    return violation.find("GL error left behind") != std::string::npos;
}

// Instantiate, frames, resize, frames, de-instantiate: every contract violation, or the reason
// the run could not be completed.
struct LifecycleRun {
    std::vector<std::string> violations;
    std::string failure;
};

// When the instance cannot be made, failure holds the reason and there are no violations. A
// release error replaces failure only when every step completed, so an earlier reason is kept.
// Violations are read after release, so de-instantiation is covered too.
LifecycleRun RunLifecycle(const ValidationTarget& target) {
    LifecycleRun run;
    auto instance = NewCheckedInstance(target, kWidth, kHeight, &run.failure);
    if (!instance) return run;
    // The steps short-circuit: resizing happens only after the first frames succeed. The second
    // batch starts at frame kFrames, so numbering runs 0 to 7.
    const bool completed = ProcessDemoFrames(target, *instance, 0, kFrames, &run.failure) &&
                           instance->Resize(kResizedWidth, kResizedHeight, &run.failure) &&
                           ProcessDemoFrames(target, *instance, kFrames, kFrames, &run.failure);
    std::string releaseError;
    if (!instance->Release(&releaseError) && completed) run.failure = releaseError;
    run.violations = instance->ContractViolations();
    return run;
}

// A colour above its alpha, which no premultiplied picture holds: a pixel that keeps it was not drawn.
constexpr float kUndrawn[4] = {0.125f, 0.5f, 0.875f, 0.25f};

struct Region {
    std::size_t pixels = 0;
    // Left and bottom start at UINT32_MAX so the first match sets every bound. With no match the
    // bounds stay inverted, but they are printed only when pixels is above zero.
    std::uint32_t left = UINT32_MAX, right = 0, bottom = UINT32_MAX, top = 0;
};

Region UndrawnRegion(const std::vector<float>& rgba, std::uint32_t width) {
    Region region;
    // The i + 3 bound skips a trailing partial pixel. Only a pixel equal to the sentinel in all
    // four channels counts.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        if (rgba[i] != kUndrawn[0] || rgba[i + 1] != kUndrawn[1] || rgba[i + 2] != kUndrawn[2] ||
            rgba[i + 3] != kUndrawn[3])
            continue;
        // Coordinates come from the pixel index. Pixel 641 at width 320 is x 1, y 2, with rows
        // counted from the bottom.
        const auto x = static_cast<std::uint32_t>(i / 4 % width),
                   y = static_cast<std::uint32_t>(i / 4 / width);
        ++region.pixels;
        region.left = std::min(region.left, x);
        region.right = std::max(region.right, x);
        region.bottom = std::min(region.bottom, y);
        region.top = std::max(region.top, y);
    }
    return region;
}

std::string Percent(std::size_t part, std::size_t whole) {
    // Rounds to tenths of a percent: 37 of 57600 gives round(0.642) / 10, which is 0.1.
    return FormatNumber(std::round(1000.0 * static_cast<double>(part) / static_cast<double>(whole)) / 10) +
           "%";
}

std::string SizeText(std::uint32_t width, std::uint32_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// The power-of-two allocation older hosts make for a 320x180 picture.
constexpr std::uint32_t kPaddedWidth = 512, kPaddedHeight = 256;
// Two frames count as the same when fewer than one pixel in this many differ: edge pixels may
// differ by filtering alone. A plug-in that reads the padding of the demo picture, transparent
// around the person, changes a few percent of the frame.
constexpr std::size_t kSameFrameShare = 100;
constexpr float kSameColour = 2.0f / 255.0f;

std::size_t DifferingPixels(const std::vector<float>& a, const std::vector<float>& b) {
    std::size_t count = 0;
    // Compares only as far as the shorter buffer.
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
            // The negated test also counts NaN as differing, because every comparison with NaN is
            // false. The break counts each pixel once.
            if (!(std::abs(a[i + c] - b[i + c]) <= kSameColour)) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// One frame by a fresh instance from the picture in a texture of the given hardware size (0: the
// picture's own); false, with the reason noted, when it cannot be drawn.
bool DrawFrameFromTexture(const ValidationTarget& target, const host::Picture& picture,
                          std::uint32_t hardwareWidth, std::uint32_t hardwareHeight,
                          const host::FrameTiming& timing, std::vector<float>* rgba, CheckResult* result) {
    std::string error;
    // Each frame comes from a fresh instance, so no state carries over between the drawings being
    // compared.
    auto instance = NewCheckedInstance(target, kWidth, kHeight, &error);
    host::InputTexture texture;
    bool drawn =
        instance && host::CreateInputTexture(picture, hardwareWidth, hardwareHeight, &texture, &error) &&
        instance->ProcessTexture(&texture, timing, &error) && instance->ReadOutputFloats(rgba, &error);
    if (!drawn) result->Note(Verdict::Fail, error);
    // The texture is released whether or not the steps before it succeeded.
    host::ReleaseInputTexture(&texture);
    // A failing release makes the frame count as not drawn, even when drawing succeeded.
    if (instance && !instance->Release(&error)) {
        result->Note(Verdict::Fail, error);
        drawn = false;
    }
    return drawn;
}

struct SweepSize {
    std::uint32_t width, height;
    int frames;  // one at the large size, whose frames are slow on a software driver
};
// 1x1, odd sides, and a large frame.
const SweepSize kSweep[] = {{1, 1, 2}, {333, 187, 2}, {2560, 1440, 1}};

}  // namespace

// The Pass text's frame count is 2 * kFrames, matching both batches of RunLifecycle.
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

// Makes a lifecycle run of its own, separate from CheckLifecycle's.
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
    // The second instance is made only after the first exists, at another size, so both live at
    // once with different sizes.
    auto second = first ? NewCheckedInstance(target, kResizedWidth, kResizedHeight, &error) : nullptr;
    if (!first || !second) {
        result->Note(Verdict::Fail, (first ? "the second instance: " : "the first instance: ") + error);
        // When only the second failed, the first is released before returning.
        if (first) first->Release(&error);
        return;
    }
    const auto step = [result](const char* what, bool done, const std::string& why) {
        if (!done) result->Note(Verdict::Fail, std::string(what) + ": " + why);
        return done;
    };
    // The chain stops at the first failing step, which notes itself. Frame numbers continue per
    // instance: the first draws 0 and 1, then 2; the second draws 0 and 1, then 2 and 3.
    step("frames of the first", ProcessDemoFrames(target, *first, 0, 2, &error), error) &&
        step("frames of the second", ProcessDemoFrames(target, *second, 0, 2, &error), error) &&
        step("the first again", ProcessDemoFrames(target, *first, 2, 1, &error), error) &&
        step("releasing the first", first->Release(&error), error) &&
        step("the second after the first is gone", ProcessDemoFrames(target, *second, 2, 2, &error), error);
    // Runs whether or not the chain reached its release step, so a chain that stopped early still
    // releases the first. The result is ignored.
    first->Release(&error);
    step("releasing the second", second->Release(&error), error);
    // Violations are read after both releases.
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
    // Drawing or refusing without input are both accepted and noted as Pass. What fails is NaN or
    // infinite output, or a normal frame failing afterwards.
    const bool drewWithout = instance->ProcessTexture(nullptr, timing, &error);
    result->Note(Verdict::Pass,
                 std::string("no input texture: ") + (drewWithout ? "drew a frame" : "refused"));
    host::InputTexture zeroSized;
    // A real 1x1 texture is made, and a copy describes it as 0x0. The plug-in gets a valid texture
    // reporting zero sizes, while the real one is the one released.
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
    // Frames 0 and 1 after the odd inputs show whether the instance still works.
    if (!ProcessDemoFrames(target, *instance, 0, 2, &error))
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
        if (!ProcessDemoFrames(target, *instance, frame, 1, &error) ||
            !instance->ReadOutputFloats(&rgba, &error)) {
            result->Note(Verdict::Fail, "frame " + std::to_string(frame) + ": " + error);
            // Stops at the first failing frame; the counts cover only frames drawn before it.
            break;
        }
        // A pixel with any non-finite channel is counted once and skips the other tests.
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            const float* px = &rgba[i];
            if (!std::isfinite(px[0]) || !std::isfinite(px[1]) || !std::isfinite(px[2]) ||
                !std::isfinite(px[3])) {
                ++notFinite;
                continue;
            }
            // One 8-bit step plus slack is allowed: with alpha 0.5, a red of 0.504 passes and 0.51
            // fails.
            if (std::max({px[0], px[1], px[2]}) > px[3] + kColourTolerance) ++colourAboveAlpha;
            // Values outside 0..1 only warn.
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

void CheckInstantiate(const ValidationTarget& target, CheckResult* result) {
    std::string error;
    auto instance = NewCheckedInstance(target, kWidth, kHeight, &error);
    if (!instance) {
        result->Note(Verdict::Fail, error + " at " + SizeText(kWidth, kHeight) +
                                        " in a fresh context (a plug-in that checks glewInit's result must "
                                        "take " +
                                        host::GlewSuccessCodes() + " as success)");
        return;
    }
    if (!instance->Release(&error)) {
        result->Note(Verdict::Fail, error);
        return;
    }
    result->Note(Verdict::Pass, "code 18 at " + SizeText(kWidth, kHeight) + " and code 19 answered success");
}

void CheckCoverage(const ValidationTarget& target, CheckResult* result) {
    host::InstanceSettings settings = CheckedSettings(target, kWidth, kHeight);
    // The host's own clear is off. Each frame clears the output to the sentinel just before
    // drawing, so any pixel the plug-in skips keeps it. Only the last frame's output is read.
    settings.clearBeforeFrame = false;
    std::string error;
    auto instance = NewCheckedInstance(target, settings, &error);
    if (!instance) {
        result->Note(Verdict::Fail, error);
        return;
    }
    std::vector<float> rgba;
    bool drawn = true;
    for (int frame = 0; frame < kFrames && drawn; ++frame) {
        host::ClearOutputTarget(instance->Output(), kUndrawn[0], kUndrawn[1], kUndrawn[2], kUndrawn[3]);
        drawn = ProcessDemoFrames(target, *instance, frame, 1, &error);
    }
    if (!drawn || !instance->ReadOutputFloats(&rgba, &error)) result->Note(Verdict::Fail, error);
    std::string releaseError;
    if (!instance->Release(&releaseError)) result->Note(Verdict::Fail, releaseError);
    // With no frame read back there is nothing to measure; the failure is already noted.
    if (!drawn || rgba.empty()) return;
    const Region undrawn = UndrawnRegion(rgba, kWidth);
    if (undrawn.pixels > 0) {
        result->Note(
            Verdict::Fail,
            "frame " + std::to_string(kFrames - 1) + " left " + Percent(undrawn.pixels, kWidth * kHeight) +
                " of the " + SizeText(kWidth, kHeight) + " viewport undrawn (x " +
                std::to_string(undrawn.left) + ".." + std::to_string(undrawn.right) + ", y " +
                std::to_string(undrawn.bottom) + ".." + std::to_string(undrawn.top) +
                " from the bottom left): the host's clear colour shows there, where hosts expect the "
                "plug-in to draw every pixel of the viewport it was given");
    } else {
        result->Note(Verdict::Pass, "every pixel of the " + SizeText(kWidth, kHeight) +
                                        " viewport drawn over " + std::to_string(kFrames) + " frames");
    }
}

void CheckPaddedInput(const ValidationTarget& target, CheckResult* result) {
    // A source has no input texture to pad, so it passes outright.
    if (target.plugin->Info().InputCount() == 0) {
        result->Note(Verdict::Pass, "a source takes no input texture");
        return;
    }
    host::Picture picture;
    host::FrameTiming timing;
    std::string error;
    if (!DemoPicture(kWidth, kHeight, 0, &picture, &timing, &error)) {
        result->Note(Verdict::Fail, error);
        return;
    }
    // The same first frame drawn by three fresh instances: unpadded, padded, unpadded again. The
    // two unpadded ones tell whether the plug-in draws the same frame the same way at all.
    std::vector<float> plain, padded, again;
    const bool drawn =
        DrawFrameFromTexture(target, picture, 0, 0, timing, &plain, result) &&
        DrawFrameFromTexture(target, picture, kPaddedWidth, kPaddedHeight, timing, &padded, result) &&
        DrawFrameFromTexture(target, picture, 0, 0, timing, &again, result);
    if (!drawn) return;
    const std::string hardware = "hardware " + SizeText(kPaddedWidth, kPaddedHeight) + " for a " +
                                 SizeText(kWidth, kHeight) + " picture";
    // plain.size() / 4 is the pixel count: 57600 / 100 allows up to 576 differing pixels. When two
    // unpadded drawings differ by more, the plug-in is not repeatable and padding cannot be
    // judged.
    if (DifferingPixels(plain, again) > plain.size() / 4 / kSameFrameShare) {
        result->Note(Verdict::Pass, "not judged: two fresh instances draw the same first frame differently");
        return;
    }
    const std::size_t differing = DifferingPixels(plain, padded);
    if (differing > plain.size() / 4 / kSameFrameShare) {
        result->Note(Verdict::Fail, "with its input in a padded texture (" + hardware + "), " +
                                        Percent(differing, kWidth * kHeight) +
                                        " of the frame differs from the same frame unpadded: the plug-in "
                                        "reads the padding; scale texture coordinates by width / "
                                        "hardwareWidth and height / hardwareHeight");
    } else {
        result->Note(Verdict::Pass, "the same frame with its input padded (" + hardware + ")");
    }
}

void CheckSizes(const ValidationTarget& target, CheckResult* result) {
    // Each size gets its own instance; when one cannot be made, the sweep goes on with the next
    // size.
    for (const auto& [width, height, frames] : kSweep) {
        std::string error;
        const std::string at = "at " + SizeText(width, height);
        auto instance = NewCheckedInstance(target, width, height, &error);
        std::vector<float> rgba;
        if (!instance) {
            result->Note(Verdict::Fail, at + ": " + error);
            continue;
        }
        if (!ProcessDemoFrames(target, *instance, 0, frames, &error) ||
            !instance->ReadOutputFloats(&rgba, &error))
            result->Note(Verdict::Fail, at + ": " + error);
        else if (std::any_of(rgba.begin(), rgba.end(), [](float v) { return !std::isfinite(v); }))
            result->Note(Verdict::Fail, at + ": the frame holds NaN or infinite values");
        // Release and violations are checked even after a drawing failure, each prefixed with its
        // size.
        if (!instance->Release(&error)) result->Note(Verdict::Fail, at + ": " + error);
        std::vector<std::string> violations;
        for (const std::string& violation : instance->ContractViolations())
            violations.push_back(at + ": " + violation);
        NoteViolations(violations, result);
    }
    // The Pass text lists every size in the sweep with its frame count.
    if (result->evidence.empty()) {
        std::string sizes;
        for (const SweepSize& size : kSweep) {
            sizes += (sizes.empty() ? "" : ", ") + SizeText(size.width, size.height) + " (" +
                     Counted(static_cast<std::size_t>(size.frames), "frame") + ")";
        }
        result->Note(Verdict::Pass,
                     sizes + ": instantiated, drawn, finite output, state as the host left it");
    }
}

}  // namespace ffhost
