/*
 * Measures how bright the visible pixels of sample frames are, and turns that into advice for a
 * plug-in's brightness key and for the render background. LumaHistogram feeds BrightnessQuantile
 * and ShareBrighterThan, which LumaKeyHint combines with the instance's current "Mask Source" and
 * "Luma Key" values. BackgroundHint looks only at the render options. Each hint is an empty string
 * when it has nothing to say.
 */
#include "InputHints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace ffhost {
namespace {

// What a brightness key keeps of the input below or above which it is no key at all.
constexpr double kFewestKept = 0.05;
constexpr double kMostKept = 0.95;
// The suggested value keys the brightest quarter of the input.
constexpr double kSuggestedShareBelow = 0.75;
// One bucket per 8-bit level; bucket L stands for brightness L / 255.
constexpr int kLevels = 256;

// Counts every pixel of every picture into one histogram. Fully transparent pixels are skipped,
// which also avoids dividing by zero. For example, premultiplied (100, 100, 100, 200) has straight
// luma 0.5 and lands in bucket lround(127.5) = 128.
std::array<std::size_t, kLevels> LumaHistogram(const std::vector<host::Picture>& pictures) {
    std::array<std::size_t, kLevels> counts{};
    for (const host::Picture& picture : pictures) {
        for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
            const std::uint8_t* p = &picture.rgba[i];
            if (p[3] == 0) continue;
            // Premultiplied colour over its alpha is the straight colour the key looks at.
            const double luma = (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / p[3];
            // std::min keeps the bucket in range if luma exceeds 1, as it does when a channel is
            // larger than alpha.
            ++counts[std::min(kLevels - 1, static_cast<int>(std::lround(luma * (kLevels - 1))))];
        }
    }
    return counts;
}

// Both the display name and the type must match; the first match wins, and nullptr means none.
const host::ParameterDescription* FindParameter(const host::PluginInstance& instance, const char* displayName,
                                                FFUInt32 type) {
    for (const host::ParameterDescription& parameter : instance.Parameters()) {
        if (parameter.displayName == displayName && parameter.type == type) return &parameter;
    }
    return nullptr;
}

std::vector<host::ParameterOption>::const_iterator LumaOption(const host::ParameterDescription& source) {
    return std::find_if(source.options.begin(), source.options.end(), [](const host::ParameterOption& o) {
        return o.label.find("Luma") != std::string::npos;
    });
}

std::string TwoDecimals(double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string Percent(double share) { return std::to_string(static_cast<int>(std::lround(share * 100))) + "%"; }

}  // namespace

// Returns the first level at which the running count reaches share × total. With pixels at levels
// 0, 0, 255 and 255 and a share of 0.5, wanted is 2 and level 0 already holds 2, so the result is
// 0. Requiring seen > 0 makes a share of 0 give the darkest occupied level.
double BrightnessQuantile(const std::vector<host::Picture>& pictures, double share) {
    const std::array<std::size_t, kLevels> counts = LumaHistogram(pictures);
    std::size_t total = 0;
    for (std::size_t count : counts) total += count;
    if (total == 0) return 0.0;
    const double wanted = std::clamp(share, 0.0, 1.0) * total;
    std::size_t seen = 0;
    for (int level = 0; level < kLevels; ++level) {
        seen += counts[level];
        if (seen >= wanted && seen > 0) return double(level) / (kLevels - 1);
    }
    return 1.0;
}

// Counts only the buckets strictly above the threshold; with no visible pixels the result is 0.
double ShareBrighterThan(const std::vector<host::Picture>& pictures, double threshold) {
    const std::array<std::size_t, kLevels> counts = LumaHistogram(pictures);
    std::size_t total = 0, brighter = 0;
    for (int level = 0; level < kLevels; ++level) {
        total += counts[level];
        if (double(level) / (kLevels - 1) > threshold) brighter += counts[level];
    }
    return total == 0 ? 0.0 : double(brighter) / total;
}

bool OffersLumaKey(const host::PluginInstance& instance) {
    const host::ParameterDescription* source = FindParameter(instance, "Mask Source", ff::TypeOption);
    return source && LumaOption(*source) != source->options.end();
}

// Gives nothing unless "Mask Source" has a luma choice and its current value can be read.
// Threshold advice is added only when "Luma Key" can be read and keeps under 5% or over 95% of the
// pixels. The suggested value is the 75th-percentile brightness.
std::string LumaKeyHint(const host::PluginInstance& instance, const std::vector<host::Picture>& frames,
                        const std::string& measured) {
    const host::ParameterDescription* source = FindParameter(instance, "Mask Source", ff::TypeOption);
    const host::ParameterDescription* key = FindParameter(instance, "Luma Key", ff::TypeStandard);
    if (!source) return {};
    const auto luma = LumaOption(*source);
    float current = 0.0f, threshold = 0.0f;
    std::string error;
    if (luma == source->options.end() || !instance.GetParameter(source->index, &current, &error)) return {};
    const bool keyingByLuma = luma->value == current;
    std::string advice;
    if (key && instance.GetParameter(key->index, &threshold, &error)) {
        const double kept = ShareBrighterThan(frames, threshold);
        if (kept < kFewestKept || kept > kMostKept) {
            const double suggested = BrightnessQuantile(frames, kSuggestedShareBelow);
            advice = "; \"Luma Key\" " + TwoDecimals(threshold) + " keeps " + Percent(kept) + " of " +
                     measured + " (median brightness " + TwoDecimals(BrightnessQuantile(frames, 0.5)) +
                     "), --param \"Luma Key=" + TwoDecimals(suggested) + "\" keeps the brightest quarter";
        }
    }
    // When luma keying is already selected, the hint appears only with advice; otherwise it always
    // says how to switch to luma keying.
    if (keyingByLuma) return advice.empty() ? std::string() : "keying by brightness" + advice;
    return "an opaque picture is all foreground to an alpha key; to key by brightness use --param \"" +
           source->displayName + "=" + luma->label + "\"" + advice;
}

// The checkerboard note takes precedence. It applies to video whose container keeps alpha when no
// --background was given.
std::string BackgroundHint(const RenderOptions& options, bool inputHasAlpha) {
    const bool video = options.output && options.output->kind == OutputKind::Video;
    if (video && !options.backgroundGiven && VideoKeepsAlpha(options.output->path)) {
        return "'" + options.output->path +
               "' could keep alpha, but it gets the checkerboard baked in: --background none keeps it "
               "transparent, --background input puts the input behind the effect";
    }
    const bool flattened = video || !options.contactSheet.empty();
    if (!inputHasAlpha && flattened && options.input.kind != InputKind::Demo &&
        options.background.kind != Background::Kind::Input) {
        return "the input itself is not behind the effect: --background input layers the effect over it";
    }
    return {};
}

}  // namespace ffhost
