// Wall-clock time per frame section, measured with glFinish at every section boundary so that
// each section's GPU work is complete when its time is taken. The finishes serialise the frame,
// so the figures suit comparisons between sizes and revisions, not absolute throughput.
#pragma once

#include <GL/glew.h>

#include <chrono>
#include <map>
#include <string>

#include "SectionObserver.h"

namespace orv::bench {

class SectionTimer : public orv::fx::SectionObserver {
public:
    void StartFrame();
    void BeginSection(const char* label) override;
    void EndFrame() override;

    // Mean milliseconds per frame of one section, and of the whole frame.
    double MeanMs(const std::string& label) const;
    double MeanFrameMs() const;
    void Reset();

private:
    using Clock = std::chrono::steady_clock;
    void CloseSection(Clock::time_point now);

    std::map<std::string, double> totalMs_;
    double frameTotalMs_ = 0;
    int frames_ = 0;
    const char* open_ = nullptr;
    Clock::time_point sectionStart_;
    Clock::time_point frameStart_;
};

}  // namespace orv::bench
