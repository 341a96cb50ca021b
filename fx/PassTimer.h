// The pass-time report: the GPU time of each labelled section of the frame pipeline, summed over
// every instance of the process and printed every 30 frames as one "passes ms:" line, each value
// the section's milliseconds per frame. Switched on by the environment variable "FX_PASS_TIMES",
// read once when the library loads. Flushes at every section and waits for every result at the
// end of each frame, so it is meant for measurement only.
#pragma once

#include <cstdio>

namespace orv::fx {

class PassTimer {
public:
    static constexpr int kSectionCount = 8;
    // In the order the pipeline runs them.
    static constexpr const char* kSectionLabels[kSectionCount] = {"stab",  "fields", "hist", "pre",
                                                                  "state", "main",   "blit", "debris"};

    // 0..7 for a section label, -1 for anything else (null included).
    static int SectionIndex(const char* label);

    // Ends the open section's timing and makes this one the next to time; an index outside 0..7
    // is ignored. The GL's queued work is flushed here, so that a renderer which runs a whole
    // batch of commands at once (llvmpipe bins a scene and rasterises it tile by tile) cannot
    // charge one section with its neighbours' work.
    static void SectionStart(int labelIndex);
    // Called before each draw: the section's first draw starts its timing, so a section that draws
    // nothing reports 0.
    static void SectionDraws();
    // Ends the open timing, adds every started section's time and deletes the frame's queries, and
    // every 30th frame prints the line.
    static void Report();

    static bool Enabled();
    // Overrides the switch read at load (tests, tools); starts a fresh 30-frame count and closes an
    // open timing, which needs the GL context current when called inside a frame.
    static void Enable(bool on);
    // Where the line goes; null means the standard error stream.
    static void SetOutput(std::FILE* stream);
};

}  // namespace orv::fx
