/*
 * Accumulates wall-clock milliseconds per section label and per whole frame across frames.
 * StartFrame opens a frame, each BeginSection closes the open section and starts the next, and
 * EndFrame closes the last one and counts the frame. Every boundary calls glFinish first, so
 * queued GPU work is charged to the section that issued it.
 */
#include "SectionTimer.h"

namespace orv::bench {

namespace {
double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}
}  // namespace

void SectionTimer::StartFrame() {
    glFinish();
    frameStart_ = Clock::now();
    open_ = nullptr;
}

void SectionTimer::CloseSection(Clock::time_point now) {
    // Sections are keyed by label text, so a label that opens twice in one frame adds both spans
    // to the same total.
    if (open_ != nullptr) totalMs_[open_] += Ms(now - sectionStart_);
}

void SectionTimer::BeginSection(const char* label) {
    glFinish();
    const Clock::time_point now = Clock::now();
    CloseSection(now);
    open_ = label;
    sectionStart_ = now;
}

void SectionTimer::EndFrame() {
    glFinish();
    const Clock::time_point now = Clock::now();
    CloseSection(now);
    open_ = nullptr;
    frameTotalMs_ += Ms(now - frameStart_);
    ++frames_;
}

double SectionTimer::MeanMs(const std::string& label) const {
    const auto it = totalMs_.find(label);
    // The divisor is every counted frame, so a section that runs in only some frames is averaged
    // over all of them.
    return it == totalMs_.end() || frames_ == 0 ? 0.0 : it->second / frames_;
}

double SectionTimer::MeanFrameMs() const { return frames_ == 0 ? 0.0 : frameTotalMs_ / frames_; }

void SectionTimer::Reset() {
    totalMs_.clear();
    frameTotalMs_ = 0;
    frames_ = 0;
}

}  // namespace orv::bench
