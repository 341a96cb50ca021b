/*
 * Appends one performance line per instance every five seconds while the log is switched on, with
 * frames per second and the average and peak CPU and GPU frame times of the window. The switch is
 * shared by the process: the FX_PERF environment variable or a "perf_on" marker in a candidate
 * folder, scanned at most every three seconds under a mutex. FrameStart and FrameEnd bracket each
 * frame with two GL timestamp queries from a small ring of slots, and results are collected only
 * once available, so GPU times join the window some frames later without waiting. Lines go to
 * "perf.log" in the chosen folder.
 */
#include "PerfLog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "FFGLPluginInfo.h"
#include "FilePaths.h"
#include "LocalTime.h"
#include "UserFolders.h"
#include "ffglex/ContextObjects.h"

namespace orv::fx {
namespace {

constexpr double kRecheckSeconds = 3.0;
constexpr double kWindowSeconds = 5.0;
// A scan time further ahead than this means the clock went back (or another clock set it).
constexpr double kClockJumpSeconds = 10.0;
// PluginNameFromField reads at most this many bytes, and the name need not end with a terminator
// inside them.
constexpr std::size_t kPluginNameField = 16;

// Shared by every instance of the library, so that one stat per candidate every 3 s serves them all.
struct PerfSwitch {
    bool enabled = false;
    std::string folder;  // the marker's folder, or the first candidate when only "FX_PERF" is set
    double nextScan = 0.0;
};

PerfSwitch& ProcessSwitch() {
    // A function-local static, made on first use; Recheck's mutex guards every scan of it.
    static PerfSwitch perfSwitch;
    return perfSwitch;
}

const std::vector<std::string>& CandidateFolders() {
    // Static, so the candidate list is built once on the first call.
    static platform::CandidateFolders candidates("OrvFX", platform::SystemFolderSources());
    return candidates.List();
}

// The marker path of each candidate, made once with the list, so a scan allocates nothing.
const std::vector<std::string>& MarkerPaths() {
    static std::vector<std::string> markers;
    const std::vector<std::string>& folders = CandidateFolders();
    // Rebuilt only when the counts differ, which with a fixed list happens on the first call;
    // every caller runs under Recheck's mutex.
    if (markers.size() != folders.size()) {
        markers.clear();
        for (const std::string& folder : folders) markers.push_back(folder + "perf_on");
    }
    return markers;
}

void Scan(PerfSwitch& perfSwitch, double now) {
    // Set first, so every path out of the scan, the early return included, waits another three
    // seconds.
    perfSwitch.nextScan = now + kRecheckSeconds;
    const bool variableSet = std::getenv("FX_PERF") != nullptr;
    perfSwitch.enabled = variableSet;
    perfSwitch.folder.clear();
    const std::vector<std::string>& folders = CandidateFolders();
    const std::vector<std::string>& markers = MarkerPaths();
    // Candidates are tried in order and the first existing marker both switches the log on and
    // chooses its folder.
    for (std::size_t i = 0; i < markers.size(); ++i) {
        if (platform::PathExists(markers[i])) {
            perfSwitch.enabled = true;
            perfSwitch.folder = folders[i];
            return;
        }
    }
    // With the variable and no marker the first candidate is used; with neither the log is off and
    // the folder empty.
    if (variableSet && !folders.empty()) perfSwitch.folder = folders.front();
}

const PerfSwitch& CurrentSwitch(double now) {
    PerfSwitch& perfSwitch = ProcessSwitch();
    // Also rescans when the next scan is more than 10 s away: nextScan = 103 with now = 50 scans
    // now instead of waiting 53 s.
    if (now >= perfSwitch.nextScan || perfSwitch.nextScan - now > kClockJumpSeconds) Scan(perfSwitch, now);
    return perfSwitch;
}

std::string LocalTimeText() {
    std::tm local{};
    // 32 bytes hold the 19-character stamp; a failed clock read or format yields an empty string.
    char text[32] = {};
    if (!platform::LocalTimeNow(&local) ||
        std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local) == 0) {
        return {};
    }
    return text;
}

void ReportUnwritableOnce(const std::string& path) {
    static std::atomic<bool> reported{false};
    // The exchange lets only the first failure of the whole process print, whatever thread it
    // comes from.
    if (!reported.exchange(true))
        std::fprintf(stderr, "OrvFX: cannot write the performance log %s\n", path.c_str());
}

std::string RegisteredPluginName() {
    const CFFGLPluginInfo* registered = CFFGLPluginInfo::Registered();
    // Empty when no plugin info has been registered.
    return registered ? PluginNameFromField(registered->GetPluginInfo()->PluginName) : std::string();
}

}  // namespace

double MonotonicSeconds() {
    // The steady clock does not jump with wall-clock changes; its epoch is arbitrary, so only
    // differences are used.
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceStart).count()) /
           1e9;
}

std::string FormatPerfLine(const PerfLineContext& context, const PerfWindow& window) {
    const std::string time(context.localTime);
    const std::string name(context.pluginName);
    // The window length is floored at 1 ms: 300 frames over 5.0 s gives 60.0 fps.
    const double framesPerSecond = window.frames / std::max(0.001, context.windowSeconds);
    // -1 marks a window in which no GPU result arrived.
    const double gpuAverage = window.gpuFrames > 0 ? window.gpuTotalMs / window.gpuFrames : -1.0;
    const double cpuAverage = window.cpuTotalMs / std::max(1, window.frames);
    const char* const format =
        "%s  %-16s  %5dx%-5d scale %3.0f%%  %5.1f fps  gpu %6.2f ms (max %6.2f)  cpu %5.2f ms (max %5.2f)\n";
    const auto print = [&](char* buffer, std::size_t size) {
        return std::snprintf(buffer, size, format, time.c_str(), name.c_str(), context.viewportWidth,
                             context.viewportHeight, context.renderScale * 100.0, framesPerSecond, gpuAverage,
                             window.gpuMaxMs, cpuAverage, window.cpuMaxMs);
    };
    // The first call with no buffer measures the length; the string gets one extra byte for the
    // terminator, which the resize then drops. A zero or negative length yields an empty line.
    const int length = print(nullptr, 0);
    if (length <= 0) return {};
    std::string line(static_cast<std::size_t>(length) + 1, '\0');
    print(line.data(), line.size());
    line.resize(static_cast<std::size_t>(length));
    return line;
}

std::string PluginNameFromField(const char* field) {
    if (field == nullptr) return {};
    // The search stops at 16 bytes; with no terminator the whole 16-byte field is the name.
    const void* end = std::memchr(field, '\0', kPluginNameField);
    const std::size_t length =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : kPluginNameField;
    return std::string(field, length);
}

// A null clock falls back to the steady clock.
PerfLog::PerfLog(MonotonicClock clock) : clock_(clock ? clock : MonotonicSeconds) {}

void PerfLog::FrameStart() {
    const double now = clock_();
    // Each instance rechecks on its own three-second beat, while the shared switch itself scans
    // only when due.
    if (now >= nextCheck_) {
        nextCheck_ = now + kRecheckSeconds;
        Recheck(now);
    }
    if (!active_) return;
    frameStart_ = now;
    EnsureQueries();
    CollectFinishedSlots();
    // When this slot's previous pair is still pending, the GPU is behind and this frame gets no
    // GPU timing.
    if (!pending_[slot_]) glQueryCounter(queries_[2 * slot_], GL_TIMESTAMP);
}

void PerfLog::FrameEnd(int viewportWidth, int viewportHeight, float renderScale) {
    if (!active_) return;
    const double now = clock_();
    // The end stamp goes only where this frame wrote a start stamp; the slot then waits for its
    // results and the ring moves on.
    if (queriesMade_ && !pending_[slot_]) {
        glQueryCounter(queries_[2 * slot_ + 1], GL_TIMESTAMP);
        pending_[slot_] = true;
        slot_ = (slot_ + 1) % kSlots;
    }
    const double cpuMs = (now - frameStart_) * 1000.0;
    ++window_.frames;
    window_.cpuTotalMs += cpuMs;
    window_.cpuMaxMs = std::max(window_.cpuMaxMs, cpuMs);
    // The line is written by the first frame that ends after the window is due.
    if (now >= nextWrite_) WriteWindow(now, viewportWidth, viewportHeight, renderScale);
}

void PerfLog::ReleaseGL() {
    // Pending results are dropped, and the next active FrameStart generates new queries.
    if (queriesMade_) glDeleteQueries(2 * kSlots, queries_);
    std::fill(std::begin(queries_), std::end(queries_), 0u);
    std::fill(std::begin(pending_), std::end(pending_), false);
    slot_ = 0;
    queriesMade_ = false;
}

void PerfLog::MoveContext(void* from) {
    // The names are deleted on the context they were made in, through DeleteOnContext, rather than
    // on the current one.
    if (queriesMade_) ffglex::DeleteOnContext(from, ffglex::ContextObject::Query, queries_, 2 * kSlots);
    std::fill(std::begin(queries_), std::end(queries_), 0u);
    std::fill(std::begin(pending_), std::end(pending_), false);
    slot_ = 0;
    queriesMade_ = false;
}

void PerfLog::Recheck(double now) {
    bool enabled = false;
    {
        // Instances on other GL threads may scan at the same moment.
        static std::mutex mutex;
        // The folder and flag are copied under the lock, so the instance uses them afterwards
        // without holding it.
        std::lock_guard<std::mutex> lock(mutex);
        const PerfSwitch& perfSwitch = CurrentSwitch(now);
        logFolder_ = perfSwitch.folder;
        enabled = perfSwitch.enabled;
    }
    if (!enabled) {
        active_ = false;
        return;
    }
    // A window opens only when the log goes from off to on, so a recheck does not cut short the
    // window in progress.
    if (!active_) OpenWindow(now);
    active_ = true;
}

void PerfLog::OpenWindow(double now) {
    window_ = PerfWindow{};
    window_.start = now;
    nextWrite_ = now + kWindowSeconds;
}

void PerfLog::EnsureQueries() {
    if (queriesMade_) return;
    // Two queries per slot: the start stamp at index 2 × slot, the end stamp at 2 × slot + 1.
    glGenQueries(2 * kSlots, queries_);
    std::fill(std::begin(pending_), std::end(pending_), false);
    slot_ = 0;
    queriesMade_ = true;
}

void PerfLog::CollectFinishedSlots() {
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!pending_[slot]) continue;
        GLint available = 0;
        // Only the end stamp's availability is asked for, which does not wait on the GPU.
        glGetQueryObjectiv(queries_[2 * slot + 1], GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available) continue;
        GLuint64 start = 0;
        GLuint64 end = 0;
        glGetQueryObjectui64v(queries_[2 * slot], GL_QUERY_RESULT, &start);
        glGetQueryObjectui64v(queries_[2 * slot + 1], GL_QUERY_RESULT, &end);
        pending_[slot] = false;
        // A pair whose end is not after its start frees the slot but adds nothing to the window.
        if (end <= start) continue;
        const double gpuMs = static_cast<double>(end - start) / 1e6;
        window_.gpuTotalMs += gpuMs;
        ++window_.gpuFrames;
        window_.gpuMaxMs = std::max(window_.gpuMaxMs, gpuMs);
    }
}

void PerfLog::WriteWindow(double now, int viewportWidth, int viewportHeight, float renderScale) {
    const std::string time = LocalTimeText();
    const std::string name = RegisteredPluginName();
    const PerfLineContext context{time,           name,        viewportWidth,
                                  viewportHeight, renderScale, now - window_.start};
    // "FX_PERF" alone names the first candidate, which need not exist yet: make it rather than
    // lose the log. A file that still cannot be opened loses this window's line, said once.
    if (!logFolder_.empty() && !platform::PathExists(logFolder_)) platform::CreateFolders(logFolder_);
    // With an empty folder the path is plain "perf.log".
    const std::string path = logFolder_ + "perf.log";
    if (std::FILE* file = platform::OpenForAppend(path)) {
        const std::string line = FormatPerfLine(context, window_);
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    } else {
        ReportUnwritableOnce(path);
    }
    // The next window starts even when the line was lost, so the lost window's figures are
    // dropped.
    OpenWindow(now);
}

}  // namespace orv::fx
