#include "PassTimer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "QueryTargets.h"

namespace orv::fx {
namespace {

constexpr int kFramesPerLine = 30;

struct PassTimerState {
    bool on = false;
    bool queriesMade = false;
    GLuint queries[PassTimer::kSectionCount] = {};
    bool started[PassTimer::kSectionCount] = {};
    double sumsMs[PassTimer::kSectionCount] = {};
    int open = -1;     // the section whose query is running
    int pending = -1;  // the section started but not yet drawing
    int frames = 0;    // frames since the last line
    std::FILE* output = nullptr;
};

// Decided while the library loads. The queries live for one frame only: a frame runs in one
// context, and names made in one host context mean nothing in another, so none are kept.
PassTimerState timer{std::getenv("FX_PASS_TIMES") != nullptr};

void EndOpenQuery() {
    if (timer.open < 0) return;
    glEndQuery(GL_TIME_ELAPSED);
    timer.open = -1;
}

void DeleteQueries() {
    if (!timer.queriesMade) return;
    glDeleteQueries(PassTimer::kSectionCount, timer.queries);
    std::fill(std::begin(timer.queries), std::end(timer.queries), 0u);
    timer.queriesMade = false;
}

void PrintLine() {
    double perFrame[PassTimer::kSectionCount];
    for (int i = 0; i < PassTimer::kSectionCount; ++i) perFrame[i] = timer.sumsMs[i] / kFramesPerLine;
    std::fprintf(
        timer.output ? timer.output : stderr,
        "passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit %.3f debris %.3f\n",
        perFrame[0], perFrame[1], perFrame[2], perFrame[3], perFrame[4], perFrame[5], perFrame[6],
        perFrame[7]);
}

}  // namespace

int PassTimer::SectionIndex(const char* label) {
    if (label == nullptr) return -1;
    for (int i = 0; i < kSectionCount; ++i) {
        if (std::strcmp(label, kSectionLabels[i]) == 0) return i;
    }
    return -1;
}

void PassTimer::SectionStart(int labelIndex) {
    if (!timer.on || labelIndex < 0 || labelIndex >= kSectionCount) return;
    EndOpenQuery();
    glFlush();
    timer.pending = labelIndex;
}

void PassTimer::SectionDraws() {
    if (!timer.on || timer.pending < 0) return;
    // The host's own timer query runs across the call: this section goes untimed.
    if (TimerQueryRunning()) {
        timer.pending = -1;
        return;
    }
    if (!timer.queriesMade) {
        glGenQueries(kSectionCount, timer.queries);
        timer.queriesMade = true;
    }
    glBeginQuery(GL_TIME_ELAPSED, timer.queries[timer.pending]);
    timer.started[timer.pending] = true;
    timer.open = timer.pending;
    timer.pending = -1;
}

void PassTimer::Report() {
    if (!timer.on) return;
    EndOpenQuery();
    timer.pending = -1;
    for (int i = 0; i < kSectionCount; ++i) {
        if (!timer.started[i]) continue;
        GLuint64 nanoseconds = 0;
        glGetQueryObjectui64v(timer.queries[i], GL_QUERY_RESULT, &nanoseconds);
        timer.sumsMs[i] += static_cast<double>(nanoseconds) / 1e6;
        timer.started[i] = false;
    }
    DeleteQueries();
    timer.frames = (timer.frames + 1) % kFramesPerLine;
    if (timer.frames != 0) return;
    PrintLine();
    std::fill(std::begin(timer.sumsMs), std::end(timer.sumsMs), 0.0);
}

bool PassTimer::Enabled() { return timer.on; }

void PassTimer::Enable(bool on) {
    EndOpenQuery();
    DeleteQueries();
    timer.pending = -1;
    timer.on = on;
    timer.frames = 0;
    std::fill(std::begin(timer.started), std::end(timer.started), false);
    std::fill(std::begin(timer.sumsMs), std::end(timer.sumsMs), 0.0);
}

void PassTimer::SetOutput(std::FILE* stream) { timer.output = stream; }

}  // namespace orv::fx
