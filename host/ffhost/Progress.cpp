/*
 * Formats and writes render progress in three styles. ProgressBarText builds the bar and
 * FitToColumns trims it to the terminal, while ProgressLineText builds the plain line.
 * Progress::Advance chooses between them on each frame: bar redraws are throttled by time, and
 * lines are throttled by tenths of the render. Between calls Progress keeps the start time, the
 * last draw time, the last tenth printed and the bar's length on screen. Finish should follow the
 * last Advance so the bar's line is ended.
 */
#include "Progress.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ffhost {
namespace {

constexpr int kBarWidth = 24;
// A terminal bar redraws at most this often, so a fast render does not flood the terminal.
constexpr double kBarInterval = 0.1;

// Rounds to whole seconds, with negatives shown as 0. For example, 125.4 becomes "2:05".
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

// The filled share is rounded over 24 columns: 35 of 100 gives lround(8.4) = 8 '#' and 16 '.'. The
// clamp bounds counts above total or below zero. Padding done to total's digit count keeps the
// text from shifting.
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
    // Truncates rather than rounds, so 99.5% shows as 99 and 100% appears only when done equals
    // total.
    const int percent = total > 0 ? static_cast<int>(100.0 * done / total) : 0;
    std::snprintf(text, sizeof text, "frame %d/%d (%d%%), %.1f fps, %ld s left", done, total, percent,
                  framesPerSecond, std::lround(std::max(0.0, secondsLeft)));
    return text;
}

// A 60-character bar at 40 columns keeps only the text after "] ", with leading padding removed.
// That text is cut to 39 characters if it is still too long.
std::string FitToColumns(const std::string& barText, int columns) {
    if (columns <= 0 || static_cast<int>(barText.size()) < columns) return barText;
    const std::size_t barEnd = barText.find("] ");
    std::string text = barEnd == std::string::npos ? barText : barText.substr(barEnd + 2);
    const std::size_t first = text.find_first_not_of(' ');
    text = first == std::string::npos ? std::string() : text.substr(first);
    if (static_cast<int>(text.size()) >= columns) text.resize(static_cast<std::size_t>(columns - 1));
    return text;
}

Progress::Progress(std::FILE* stream, ProgressStyle style, int total, std::function<double()> clock,
                   int columns)
    : stream_(stream),
      style_(stream ? style : ProgressStyle::Silent),
      total_(total),
      clock_(std::move(clock)),
      start_(clock_()),
      columns_(columns) {}

double Progress::FramesPerSecond(int done, double now) const {
    const double elapsed = now - start_;
    return elapsed > 0.0 ? done / elapsed : 0.0;
}

void Progress::Advance(int done) {
    if (style_ == ProgressStyle::Silent || total_ <= 0) return;
    const double now = clock_();
    const double fps = FramesPerSecond(done, now);
    // Assumes the average rate so far holds: 65 frames left at 12.5 fps gives 5.2 s.
    const double left = fps > 0.0 ? (total_ - done) / fps : 0.0;
    if (style_ == ProgressStyle::Bar) {
        // The first draw (lastDraw_ starts at -1) and the final frame always draw, so the bar ends
        // full.
        if (done < total_ && lastDraw_ >= 0.0 && now - lastDraw_ < kBarInterval) return;
        lastDraw_ = now;
        const std::string text = FitToColumns(ProgressBarText(done, total_, fps, left), columns_);
        // Spaces cover what a longer earlier bar left on the line.
        const std::size_t stale = drawnLength_ > text.size() ? drawnLength_ - text.size() : 0;
        std::fprintf(stream_, "\r%s%s", text.c_str(), std::string(stale, ' ').c_str());
        drawnLength_ = text.size() + stale;
    } else {
        // Of 100 frames, lines print at 10, 20, up to 100. A jump from 5 to 25 prints once.
        const int tenth = static_cast<int>(10.0 * done / total_);
        if (tenth <= lastTenth_) return;
        lastTenth_ = tenth;
        std::fprintf(stream_, "%s\n", ProgressLineText(done, total_, fps, left).c_str());
    }
    std::fflush(stream_);
}

void Progress::Finish() {
    // Only a drawn bar sets drawnLength_, so the Lines and Silent styles get no extra newline.
    if (drawnLength_ > 0) std::fprintf(stream_, "\n");
    drawnLength_ = 0;
}

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace ffhost
