// Render progress on the standard error stream: a bar that redraws itself in place on a
// terminal, a plain line at every tenth of the render otherwise (logs, pipes, CI), or nothing.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace ffhost {

enum class ProgressStyle { Bar, Lines, Silent };

ProgressStyle ChooseProgressStyle(bool quiet, bool streamIsTerminal);

// "[#######.............]  35/100  12.4 fps  0:05 left"
std::string ProgressBarText(int done, int total, double framesPerSecond, double secondsLeft);

// The bar's text cut to fit `columns` characters (0: no limit) with the last column left free,
// so the terminal never wraps it: the bar goes first, then the tail.
std::string FitToColumns(const std::string& barText, int columns);

// "frame 35/100 (35%), 12.4 fps, 5 s left"
std::string ProgressLineText(int done, int total, double framesPerSecond, double secondsLeft);

class Progress {
public:
    // `clock` returns seconds from any fixed origin; tests pass their own. `columns` is the
    // terminal's width for the bar, 0 when unknown.
    Progress(std::FILE* stream, ProgressStyle style, int total, std::function<double()> clock,
             int columns = 0);

    // Call after each finished frame with the number of frames done so far.
    void Advance(int done);

    // Ends the bar's line so later messages start on a fresh one.
    void Finish();

private:
    double FramesPerSecond(int done, double now) const;

    std::FILE* stream_;
    ProgressStyle style_;
    int total_;
    std::function<double()> clock_;
    double start_;
    double lastDraw_ = -1.0;
    int lastTenth_ = 0;
    int columns_;
    std::size_t drawnLength_ = 0;  // of the bar on screen, 0 when none
};

// Seconds of a monotonic clock.
double SteadySeconds();

}  // namespace ffhost
