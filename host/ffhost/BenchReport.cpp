/*
 * Formats a finished BenchResult two ways: a fixed-width text table for people and a JSON document
 * for scripts. Both walk the result in the same order: plug-in paths and instantiate times, then
 * for each frame size each plug-in's whole frame and its sections, then the pass-through quad.
 * Every sample list is reduced to min, median and max through SpreadOf. Plug-ins are labelled by
 * their position through kPluginNames. When a size holds exactly two plug-ins, B over A ratios of
 * the medians are added. PluginSamples keeps sections in first-seen order, which is the order
 * their rows print in.
 */
#include "BenchReport.h"

#include <algorithm>
#include <cstdio>

#include "InfoPrinter.h"

namespace ffhost {
namespace {

// Indexed by plug-in position, so pluginPaths, instantiate and each size's plugins must hold no
// more than these two entries.
const char* const kPluginNames[] = {"A", "B"};

// Writes into a fixed 96-byte buffer, and snprintf truncates anything longer. The JSON callers
// that print only two values pass 0.0 as a third argument, which is ignored because their format
// has only two conversions.
std::string Format(const char* format, double a, double b, double c) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// Produces six 9-wide columns: wall min, median and max, then two spaces, then CPU min, median and
// max. These line up under the header that SizeTable writes.
std::string SpreadColumns(const Samples& samples) {
    const Spread wall = SpreadOf(samples.wallMs);
    const Spread cpu = SpreadOf(samples.cpuMs);
    return Format("%9.2f %9.2f %9.2f", wall.min, wall.median, wall.max) + "  " +
           Format("%9.2f %9.2f %9.2f", cpu.min, cpu.median, cpu.max);
}

// Pads the label to 18 columns so that every row's numbers align. A label longer than 31
// characters is cut by the 32-byte buffer.
std::string Row(const std::string& label, const std::string& columns) {
    char head[32];
    std::snprintf(head, sizeof head, "%-18s", label.c_str());
    return head + columns + "\n";
}

// Returns 0 instead of dividing when the denominator is zero or negative, so a ratio of 0 means A
// had no usable time.
double Ratio(double b, double a) { return a > 0.0 ? b / a : 0.0; }

// A section that takes less than this in A drew nothing there (only the markers were timed), and
// B's time over it says nothing.
constexpr double kDrawsNothingMs = 0.05;

// Gives the ratio of the medians, e.g. an A median of 2.00 ms and a B median of 3.00 ms print as
// "1.50". An A median below kDrawsNothingMs prints "-" instead.
std::string RatioCell(const std::vector<double>& a, const std::vector<double>& b) {
    const double before = SpreadOf(a).median;
    if (before < kDrawsNothingMs) return "-";
    char cell[32];
    std::snprintf(cell, sizeof cell, "%.2f", Ratio(SpreadOf(b).median, before));
    return cell;
}

// Puts each ratio under the median column of its half and leaves the min and max columns blank, so
// the ratio rows line up with the spread rows above them.
std::string RatioColumns(const Samples& a, const Samples& b) {
    char text[96];
    std::snprintf(text, sizeof text, "%9s %9s %9s  %9s %9s %9s", "", RatioCell(a.wallMs, b.wallMs).c_str(),
                  "", "", RatioCell(a.cpuMs, b.cpuMs).c_str(), "");
    return text;
}

// Builds one frame size's block: a header titled with the size, then for each plug-in a frame row
// followed by its section rows, then the pass-through row, and with two plug-ins the B / A rows.
std::string SizeTable(const SizeResult& size) {
    char title[64];
    std::snprintf(title, sizeof title, "%ux%u", size.size.width, size.size.height);
    std::string text =
        Row(title, "  wall ms   (min    median       max)   cpu ms  (min    median       max)");
    for (std::size_t p = 0; p < size.plugins.size(); ++p) {
        const PluginSamples& plugin = size.plugins[p];
        text += Row(std::string(kPluginNames[p]) + " frame", SpreadColumns(plugin.frame));
        for (const auto& [label, samples] : plugin.sections)
            text += Row(std::string(kPluginNames[p]) + "   " + label, SpreadColumns(samples));
    }
    text += Row("pass-through", SpreadColumns(size.passThrough));
    if (size.plugins.size() == 2) {
        const PluginSamples& a = size.plugins[0];
        const PluginSamples& b = size.plugins[1];
        text += Row("B / A frame", RatioColumns(a.frame, b.frame));
        // Section ratios follow B's order and appear only for labels that A also reported. A label
        // that only A has gets no ratio row.
        for (const auto& [label, samples] : b.sections) {
            if (const Samples* before = a.Section(label))
                text += Row("B / A   " + label, RatioColumns(*before, samples));
        }
    }
    return text;
}

// Prints the spread with four decimals; an empty list prints zeros, because that is what SpreadOf
// returns for it.
std::string JsonSpread(const std::vector<double>& samples) {
    const Spread s = SpreadOf(samples);
    return Format("{\"min\": %.4f, \"median\": %.4f, \"max\": %.4f}", s.min, s.median, s.max);
}

std::string JsonSamples(const Samples& samples) {
    return "{\"wall_ms\": " + JsonSpread(samples.wallMs) + ", \"cpu_ms\": " + JsonSpread(samples.cpuMs) + "}";
}

// Sections become a JSON object keyed by label, in recorded order. Labels cannot repeat, because
// AddSection merges same-named samples.
std::string JsonPlugin(const PluginSamples& plugin) {
    std::string json = "{\"frame\": " + JsonSamples(plugin.frame) + ", \"sections\": {";
    for (std::size_t i = 0; i < plugin.sections.size(); ++i) {
        json += (i ? ", " : "") + JsonString(plugin.sections[i].first) + ": " +
                JsonSamples(plugin.sections[i].second);
    }
    return json + "}}";
}

}  // namespace

// Takes the vector by value, so sorting leaves the caller's samples in place. Example: {3, 1, 4,
// 2} sorts to {1, 2, 3, 4}, giving min 1, median (2 + 3) / 2 = 2.5 and max 4.
Spread SpreadOf(std::vector<double> samples) {
    if (samples.empty()) return {};
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    const double median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2.0;
    return {samples.front(), median, samples.back()};
}

// Appends to the section with the same label if one exists, otherwise adds a new section at the
// end, which keeps labels unique and in first-seen order.
void PluginSamples::AddSection(const std::string& label, double wall, double cpu) {
    for (auto& [name, samples] : sections) {
        if (name == label) {
            samples.Add(wall, cpu);
            return;
        }
    }
    sections.emplace_back(label, Samples{});
    sections.back().second.Add(wall, cpu);
}

// Returns null when the plug-in never reported `label`. The pointer points into `sections`, so an
// AddSection that grows the vector can invalidate it.
const Samples* PluginSamples::Section(const std::string& label) const {
    for (const auto& [name, samples] : sections) {
        if (name == label) return &samples;
    }
    return nullptr;
}

std::string BenchTable(const BenchResult& result) {
    std::string text = "ffhost bench: " + std::string(result.moving ? "moving" : "still") + " demo, " +
                       std::to_string(result.frames) + " frames per size after " +
                       std::to_string(result.warmUpFrames) +
                       " warm-up frames, plug-ins interleaved frame by frame; glFinish at every bound\n";
    for (std::size_t p = 0; p < result.pluginPaths.size(); ++p)
        text += std::string(kPluginNames[p]) + "  " + result.pluginPaths[p] + "\n";
    // Instantiate times get their own small table ahead of the per-size blocks, one row per
    // plug-in.
    text += "\n" + Row("instantiate ms", "    first    second  second/first  (wall; cpu in brackets)");
    for (std::size_t p = 0; p < result.instantiate.size(); ++p) {
        const InstantiateTimes& t = result.instantiate[p];
        char line[128];
        // Example: a first instance of 40.0 ms and a second of 10.0 ms print a ratio of 0.250. CPU
        // times are shown in brackets and are not given a ratio.
        std::snprintf(line, sizeof line, "%9.1f %9.1f %13.3f  (%.1f, %.1f)", t.firstWallMs, t.secondWallMs,
                      Ratio(t.secondWallMs, t.firstWallMs), t.firstCpuMs, t.secondCpuMs);
        text += Row(kPluginNames[p], line);
    }
    // Each size block is preceded by a blank line.
    for (const SizeResult& size : result.sizes) text += "\n" + SizeTable(size);
    return text;
}

// Builds the JSON by hand as one string. It reads instantiate[p] for every path, so both vectors
// must be the same length.
std::string BenchJson(const BenchResult& result) {
    std::string json = "{\n  \"frames\": " + std::to_string(result.frames) +
                       ",\n  \"warm_up_frames\": " + std::to_string(result.warmUpFrames) +
                       ",\n  \"moving\": " + (result.moving ? "true" : "false") + ",\n  \"plugins\": [";
    for (std::size_t p = 0; p < result.pluginPaths.size(); ++p) {
        const InstantiateTimes& t = result.instantiate[p];
        // Paths go through JsonString, while the plug-in names from kPluginNames are inserted as
        // they stand.
        json += std::string(p ? ", " : "") + "{\"name\": \"" + kPluginNames[p] +
                "\", \"path\": " + JsonString(result.pluginPaths[p]) +
                Format(", \"instantiate_ms\": {\"first\": {\"wall\": %.4f, \"cpu\": %.4f}, ", t.firstWallMs,
                       t.firstCpuMs, 0.0) +
                Format("\"second\": {\"wall\": %.4f, \"cpu\": %.4f}}}", t.secondWallMs, t.secondCpuMs, 0.0);
    }
    json += "],\n  \"sizes\": [";
    for (std::size_t s = 0; s < result.sizes.size(); ++s) {
        const SizeResult& size = result.sizes[s];
        json += std::string(s ? ",\n    " : "\n    ") + "{\"width\": " + std::to_string(size.size.width) +
                ", \"height\": " + std::to_string(size.size.height) + ", \"plugins\": [";
        for (std::size_t p = 0; p < size.plugins.size(); ++p)
            json += (p ? ", " : "") + JsonPlugin(size.plugins[p]);
        json += "], \"pass_through\": " + JsonSamples(size.passThrough);
        // Only the whole-frame ratio goes into the JSON, and unlike the table it applies no
        // kDrawsNothingMs cut-off. A median of 0 or less for A gives 0.
        if (size.plugins.size() == 2) {
            const Samples& a = size.plugins[0].frame;
            const Samples& b = size.plugins[1].frame;
            json += Format(", \"b_over_a\": {\"wall\": %.4f, \"cpu\": %.4f}",
                           Ratio(SpreadOf(b.wallMs).median, SpreadOf(a.wallMs).median),
                           Ratio(SpreadOf(b.cpuMs).median, SpreadOf(a.cpuMs).median), 0.0);
        }
        json += "}";
    }
    return json + "\n  ]\n}\n";
}

}  // namespace ffhost
