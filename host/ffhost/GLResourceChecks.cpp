/*
 * Measures what a plug-in costs on the GPU, by counting live GL objects before and after repeated
 * work and by timing frames. CheckGLObjects compares counts around whole instantiate, draw and
 * release cycles after one settling cycle. CheckResizeLeaks and CheckFrameGrowth share
 * NoteGrowthWhileAlive, which keeps one instance alive and calls a `between` callable twice: once
 * to settle and once measured, with a count on each side of the measured call. CheckFrameTime
 * times frames after untimed warm-up frames. Every check notes each failure in the result and adds
 * its single Pass line only while the result's evidence is still empty.
 */
#include "GLResourceChecks.h"

#include <chrono>
#include <cmath>

#include "GLObjectCount.h"
#include "NumberText.h"

namespace ffhost {
namespace {

// Size of every instance in the object checks; the resize checks leave it for the size below and
// come back to it.
constexpr std::uint32_t kWidth = 320, kHeight = 180;
constexpr std::uint32_t kResizedWidth = 200, kResizedHeight = 120;
// Measured cycles, resizes or rounds; an object leaked once per cycle shows up as a growth of 4 in
// its kind.
constexpr int kCycles = 4;
// Frames drawn before the first count. It is also the first frame number of the measured work, so
// frame numbers carry on from the settling frames.
constexpr int kSettleFrames = 3;
constexpr int kGrowthFrames = 8;
// Frames are timed at a size hosts use for previews and small layers.
constexpr std::uint32_t kTimedWidth = 640, kTimedHeight = 360;
// With kUntimedFrames at 2, the timed frames are numbered 2 to 9.
constexpr int kTimedFrames = 8;
// Drivers compile what a plug-in made, and plug-ins make what they make lazily, in the first frames.
constexpr int kUntimedFrames = 2;
// Names above this are not looked at when counting live objects; a few instances make far fewer.
constexpr unsigned int kHighestName = 1u << 14;

// Makes the target's context current first, since counting looks at whichever context is current.
// This matters after plug-in calls that may have left another one current.
host::GLObjectCount CountNow(const ValidationTarget& target) {
    target.context->MakeCurrent();
    return host::CountLiveGLObjects(kHighestName);
}

// Gives "320x180 to 200x120 and back" with the constants above, for the resize messages.
std::string Sizes() {
    return std::to_string(kWidth) + "x" + std::to_string(kHeight) + " to " + std::to_string(kResizedWidth) +
           "x" + std::to_string(kResizedHeight) + " and back";
}

// Resizes away and back, with a frame at each size.
bool ResizeCycle(const ValidationTarget& target, host::PluginInstance& instance, int frame,
                 std::string* error) {
    // The && chain stops at the first failing step, leaving that step's message in `error`. The
    // two frames are numbered `frame` and `frame + 1`. A failure can leave the instance at the
    // smaller size, which only matters to callers that go on using it.
    return instance.Resize(kResizedWidth, kResizedHeight, error) &&
           ProcessDemoFrames(target, instance, frame, 1, error) && instance.Resize(kWidth, kHeight, error) &&
           ProcessDemoFrames(target, instance, frame + 1, 1, error);
}

// An instance made, settled, counted, run through `between`, counted again and released: each
// kind of live object that grew is a failure, its line ending in `meaning`.
template <typename Between>
void NoteGrowthWhileAlive(const ValidationTarget& target, Between between, const std::string& meaning,
                          CheckResult* result) {
    // Made at kWidth x kHeight; when creation fails, its message is the only note and nothing is
    // counted.
    std::string error;
    auto instance = NewCheckedInstance(target, kWidth, kHeight, &error);
    if (!instance) {
        result->Note(Verdict::Fail, error);
        return;
    }
    // Settling: kSettleFrames frames, then `between` with true, so that anything a plug-in makes
    // once is made before the first count.
    bool ran =
        ProcessDemoFrames(target, *instance, 0, kSettleFrames, &error) && between(*instance, true, &error);
    const host::GLObjectCount before = CountNow(target);
    // When settling already failed, the measured call is skipped, but both counts are still taken
    // before the instance is released.
    ran = ran && between(*instance, false, &error);
    const host::GLObjectCount after = CountNow(target);
    std::string releaseError;
    // Release comes after the second count, so objects freed at de-instantiate cannot hide growth
    // while the instance lived. A failed release is noted even when the run also failed.
    if (!instance->Release(&releaseError)) result->Note(Verdict::Fail, releaseError);
    // When the run failed, no growth lines are added, only the run's error.
    if (!ran) {
        result->Note(Verdict::Fail, error);
        return;
    }
    // One string per kind of object whose count rose. Each becomes a Fail line with `meaning`
    // appended.
    for (const std::string& growth : host::GLObjectGrowth(before, after))
        result->Note(Verdict::Fail, growth + meaning);
}

}  // namespace

void CheckGLObjects(const ValidationTarget& target, CheckResult* result) {
    // Release always runs, even after a failed draw, because it is evaluated before `drew` in the
    // return.
    const auto cycle = [&target](std::string* error) {
        auto instance = NewCheckedInstance(target, kWidth, kHeight, error);
        if (!instance) return false;
        const bool drew = ProcessDemoFrames(target, *instance, 0, 2, error);
        return instance->Release(error) && drew;
    };
    std::string error;
    // The first cycle may make objects a plug-in keeps for the whole process on purpose.
    if (!cycle(&error)) {
        result->Note(Verdict::Fail, error);
        return;
    }
    target.context->MakeCurrent();
    const host::GLObjectCount before = CountNow(target);
    // The first failing cycle ends the check with its number, counted from 1, and no growth is
    // reported.
    for (int i = 0; i < kCycles; ++i) {
        if (!cycle(&error)) {
            result->Note(Verdict::Fail, "cycle " + std::to_string(i + 1) + ": " + error);
            return;
        }
    }
    target.context->MakeCurrent();
    const host::GLObjectCount after = CountNow(target);
    // With kCycles at 4, a leaked texture would read as its growth line followed by " after 4 more
    // cycles".
    for (const std::string& growth : host::GLObjectGrowth(before, after))
        result->Note(Verdict::Fail, growth + " after " + std::to_string(kCycles) + " more cycles");
    // Every failure path above notes a Fail before returning, so a Pass is only added when nothing
    // failed.
    if (result->evidence.empty()) {
        result->Note(Verdict::Pass, "live GL objects unchanged over " + std::to_string(kCycles) +
                                        " cycles of instantiate, 2 frames, de-instantiate");
    }
    return;
}

void CheckResizeLeaks(const ValidationTarget& target, CheckResult* result) {
    // The first cycle settles what a plug-in makes once per size it has seen.
    const auto resizes = [&target](host::PluginInstance& instance, bool settling, std::string* error) {
        // Settling runs one resize cycle and the measured pass runs kCycles. Both start at i = 0,
        // so with kSettleFrames 3 the settling frames are 3 and 4, and the measured frames are 3
        // and 4, 5 and 6, 7 and 8, 9 and 10.
        for (int i = 0; i < (settling ? 1 : kCycles); ++i) {
            if (!ResizeCycle(target, instance, kSettleFrames + 2 * i, error)) return false;
        }
        return true;
    };
    NoteGrowthWhileAlive(target, resizes,
                         " after " + std::to_string(kCycles) + " more resizes (" + Sizes() +
                             ") of one live instance: objects made at each resize (code 23) and never freed",
                         result);
    if (result->evidence.empty()) {
        result->Note(Verdict::Pass, "live GL objects unchanged over " + std::to_string(kCycles) +
                                        " resizes (" + Sizes() + ")");
    }
}

void CheckFrameGrowth(const ValidationTarget& target, CheckResult* result) {
    // The settling call returns true without drawing, because NoteGrowthWhileAlive has already
    // drawn kSettleFrames frames. The measured call draws frames 3 to 10.
    const auto frames = [&target](host::PluginInstance& instance, bool settling, std::string* error) {
        return settling || ProcessDemoFrames(target, instance, kSettleFrames, kGrowthFrames, error);
    };
    NoteGrowthWhileAlive(
        target, frames,
        " over " + std::to_string(kGrowthFrames) +
            " frames of one live instance: objects made every frame (code 17) and kept until "
            "de-instantiate, if freed at all",
        result);
    if (result->evidence.empty()) {
        result->Note(Verdict::Pass, "live GL objects unchanged over " + std::to_string(kGrowthFrames) +
                                        " frames after " + std::to_string(kSettleFrames) + " to settle");
    }
}

void CheckFrameTime(const ValidationTarget& target, CheckResult* result) {
    std::string error;
    auto instance = NewCheckedInstance(target, kTimedWidth, kTimedHeight, &error);
    if (!instance) {
        result->Note(Verdict::Fail, error);
        return;
    }
    // The budget comes from target.frameBudgetMs and is named after the --frame-budget option, so
    // every message tells the user which setting to change.
    const std::string budget = FormatNumber(target.frameBudgetMs) + " ms budget (--frame-budget)";
    double slowest = 0;
    int slowestFrame = 0;
    // The warm-up frames end with FinishDrawing, so work still queued from them cannot fall into
    // the first timed frame.
    bool drawing =
        ProcessDemoFrames(target, *instance, 0, kUntimedFrames, &error) && instance->FinishDrawing(&error);
    for (int frame = kUntimedFrames; drawing && frame < kUntimedFrames + kTimedFrames; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        // FinishDrawing is called inside the timed span, so whatever it waits for counts in that
        // frame's time.
        drawing = ProcessDemoFrames(target, *instance, frame, 1, &error) && instance->FinishDrawing(&error);
        if (!drawing) break;
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Each frame over budget is its own Fail line; a frame exactly at the budget passes. The
        // Fail line rounds the time to whole milliseconds.
        if (ms > target.frameBudgetMs) {
            result->Note(Verdict::Fail, "frame " + std::to_string(frame) + " took " +
                                            FormatNumber(std::round(ms)) + " ms, over the " + budget);
        }
        // Kept for the Pass line. The strict > keeps the earlier frame on a tie.
        if (ms > slowest) {
            slowest = ms;
            slowestFrame = frame;
        }
    }
    // A drawing error is noted after any over-budget lines already noted for earlier frames.
    if (!drawing) result->Note(Verdict::Fail, error);
    std::string releaseError;
    // Release is attempted whether or not drawing failed.
    if (!instance->Release(&releaseError)) result->Note(Verdict::Fail, releaseError);
    if (result->evidence.empty()) {
        result->Note(Verdict::Pass, std::to_string(kTimedFrames) + " frames after " +
                                        std::to_string(kUntimedFrames) + " untimed at " +
                                        std::to_string(kTimedWidth) + "x" + std::to_string(kTimedHeight) +
                                        ", the slowest " + FormatNumber(std::round(slowest)) + " ms (frame " +
                                        std::to_string(slowestFrame) + "), within the " + budget);
    }
}

}  // namespace ffhost
