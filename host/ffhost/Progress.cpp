#include "Progress.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ffhost {
namespace {

constexpr int kBarWidth = 24;
// A terminal bar redraws at most this often, so a fast render does not flood the terminal.
constexpr double kBarInterval = 0.1;

std::string Clock(double seconds) {
    const long whole = std::lround(std::max(0.0, seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

ProgressStyle ChooseProgressStyle(bool quiet, bool streamIsTerminal) {
    if (quiet) return ProgressStyle::Silent;
    return streamIsTerminal ? ProgressStyle::Bar : ProgressStyle::Lines;
}

std::string ProgressBarText(int done, int total, double framesPerSecond, double secondsLeft) {
    const int filled = total > 0 ? static_cast<int>(std::lround(double(kBarWidth) * done / total)) : 0;
    std::string bar = "[" + std::string(std::clamp(filled, 0, kBarWidth), '#') +
                      std::string(kBarWidth - std::clamp(filled, 0, kBarWidth), '.') + "]";
    char text[128];
    std::snprintf(text, sizeof text, " %*d/%d  %.1f fps  %s left",
                  static_cast<int>(std::to_string(total).size()), done, total, framesPerSecond,
                  Clock(secondsLeft).c_str());
    return bar + text;
}

std::string ProgressLineText(int done, int total, double framesPerSecond, double secondsLeft) {
    char text[128];
    const int percent = total > 0 ? static_cast<int>(100.0 * done / total) : 0;
    std::snprintf(text, sizeof text, "frame %d/%d (%d%%), %.1f fps, %ld s left", done, total, percent,
                  framesPerSecond, std::lround(std::max(0.0, secondsLeft)));
    return text;
}

Progress::Progress(std::FILE* stream, ProgressStyle style, int total, std::function<double()> clock)
    : stream_(stream),
      style_(stream ? style : ProgressStyle::Silent),
      total_(total),
      clock_(std::move(clock)),
      start_(clock_()) {}

double Progress::FramesPerSecond(int done, double now) const {
    const double elapsed = now - start_;
    return elapsed > 0.0 ? done / elapsed : 0.0;
}

void Progress::Advance(int done) {
    if (style_ == ProgressStyle::Silent || total_ <= 0) return;
    const double now = clock_();
    const double fps = FramesPerSecond(done, now);
    const double left = fps > 0.0 ? (total_ - done) / fps : 0.0;
    if (style_ == ProgressStyle::Bar) {
        if (done < total_ && lastDraw_ >= 0.0 && now - lastDraw_ < kBarInterval) return;
        lastDraw_ = now;
        std::fprintf(stream_, "\r%s", ProgressBarText(done, total_, fps, left).c_str());
        drewBar_ = true;
    } else {
        const int tenth = static_cast<int>(10.0 * done / total_);
        if (tenth <= lastTenth_) return;
        lastTenth_ = tenth;
        std::fprintf(stream_, "%s\n", ProgressLineText(done, total_, fps, left).c_str());
    }
    std::fflush(stream_);
}

void Progress::Finish() {
    if (drewBar_) std::fprintf(stream_, "\n");
    drewBar_ = false;
}

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace ffhost
