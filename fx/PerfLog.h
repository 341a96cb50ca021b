// The performance log of one effect instance: frame rate, GPU time of the whole frame and CPU
// time of the render hook, averaged over 5-second windows and appended as one line per window to
// "perf.log" in a per-user "OrvFX" folder. Switched on by the environment variable "FX_PERF" or
// by a file "perf_on" in one of the candidate folders; both are re-read while the host runs, so
// the log follows them within about 3 s without a restart.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::fx {

// Seconds of a clock that never goes back.
using MonotonicClock = double (*)();
double MonotonicSeconds();

// The sums of one open window.
struct PerfWindow {
    double start = 0.0;  // seconds
    double cpuTotalMs = 0.0;
    double cpuMaxMs = 0.0;
    double gpuTotalMs = 0.0;
    double gpuMaxMs = 0.0;
    std::int32_t frames = 0;
    std::int32_t gpuFrames = 0;
};

// What a closing window's line says besides its sums.
struct PerfLineContext {
    std::string_view localTime;  // "%Y-%m-%d %H:%M:%S"
    std::string_view pluginName;
    int viewportWidth = 0;
    int viewportHeight = 0;
    float renderScale = 1.0f;
    double windowSeconds = 0.0;  // from the window's start to now
};

// One line of "perf.log", ending in a newline. The GPU average is -1 when the window read no GPU
// time; the frame rate divides by at least 1 ms and the CPU average by at least one frame.
std::string FormatPerfLine(const PerfLineContext& context, const PerfWindow& window);

// The registration name in its 16-byte field, which need not end in a zero byte; empty for null.
std::string PluginNameFromField(const char* field);

class PerfLog {
public:
    // A null clock falls back to MonotonicSeconds.
    explicit PerfLog(MonotonicClock clock = MonotonicSeconds);

    // Called after the host viewport was read and before the first pass of a drawn frame.
    void FrameStart();
    // Called last in a drawn frame, after the pass-time report.
    void FrameEnd(int viewportWidth, int viewportHeight, float renderScale);
    // GL de-initialisation: deletes the timestamp queries; the next active frame makes them anew.
    void ReleaseGL();
    // The queries belong to `from`: handed over for deletion there, made again when next needed.
    void MoveContext(void* from);

    bool Active() const { return active_; }
    bool QueriesMade() const { return queriesMade_; }
    // The folder that receives "perf.log"; empty while the log is off.
    const std::string& LogFolder() const { return logFolder_; }

private:
    static constexpr int kSlots = 4;  // frames the GPU may fall behind before a frame goes unmeasured

    void Recheck(double now);
    void OpenWindow(double now);
    void EnsureQueries();
    void CollectFinishedSlots();
    void WriteWindow(double now, int viewportWidth, int viewportHeight, float renderScale);

    MonotonicClock clock_;
    bool active_ = false;
    bool queriesMade_ = false;
    GLuint queries_[2 * kSlots] = {};  // slot i: start 2i, end 2i + 1
    bool pending_[kSlots] = {};
    std::int32_t slot_ = 0;
    double nextCheck_ = 0.0;
    double nextWrite_ = 0.0;
    double frameStart_ = 0.0;
    PerfWindow window_;
    std::string logFolder_;
};

}  // namespace orv::fx
