// What `ffhost bench` measured and how it prints it: per frame size, the whole frame and each
// section of every plug-in, and the host's pass-through quad, as min / median / max of wall and CPU
// milliseconds; with two plug-ins also B ÷ A of the medians. A table for people, JSON for scripts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Arguments.h"

namespace ffhost {

struct Spread {
    double min = 0.0;
    double median = 0.0;
    double max = 0.0;
};

// Zeros for no samples; the median of an even count is the mean of the middle two.
Spread SpreadOf(std::vector<double> samples);

struct Samples {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
    void Add(double wall, double cpu) {
        wallMs.push_back(wall);
        cpuMs.push_back(cpu);
    }
};

struct PluginSamples {
    Samples frame;
    // In the order the plug-in ran them; empty for plug-ins that announce no sections.
    std::vector<std::pair<std::string, Samples>> sections;
    void AddSection(const std::string& label, double wall, double cpu);
    const Samples* Section(const std::string& label) const;
};

struct SizeResult {
    FrameSize size;
    std::vector<PluginSamples> plugins;  // A, then B
    Samples passThrough;
};

struct InstantiateTimes {
    double firstWallMs = 0.0;
    double firstCpuMs = 0.0;
    double secondWallMs = 0.0;  // a second instance of the same library, right after the first
    double secondCpuMs = 0.0;
};

struct BenchResult {
    int frames = 0;
    int warmUpFrames = 0;
    bool moving = false;                        // the demo advanced each frame
    std::vector<std::string> pluginPaths;       // A, then B
    std::vector<InstantiateTimes> instantiate;  // per plug-in
    std::vector<SizeResult> sizes;
};

std::string BenchTable(const BenchResult& result);
std::string BenchJson(const BenchResult& result);

}  // namespace ffhost
