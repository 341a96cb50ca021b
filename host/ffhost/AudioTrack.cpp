/*
 * Decides how a video output carries the input's sound, from the output path's lowercased
 * extension: a table row per container gives the codecs it keeps as they are and the ffmpeg
 * options that encode to one it takes. AudioCodecOptions and DescribeAudio reach their answer
 * through the same Find and Copies steps, so the summary always names what the options do: no row
 * means no sound, a kept codec means a stream copy, anything else the row's encoder.
 */
#include "AudioTrack.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace ffhost {
namespace {

// One row per output extension; encodedAs is the codec name the summary gives for the encoder
// options.
struct ContainerAudio {
    const char* extension;
    // An empty list, as for .mkv, makes Copies accept every source codec, even an empty one.
    std::vector<const char*> copies;  // codecs the container keeps as they are; empty: any
    std::vector<std::string> encoder;
    const char* encodedAs;
};

// Each extension appears once, so the first match in Find is the only one.
const ContainerAudio kContainers[] = {
    {".mp4", {"aac", "mp3", "ac3", "eac3", "alac", "opus", "flac"}, {"-c:a", "aac", "-b:a", "192k"}, "aac"},
    {".m4v", {"aac", "mp3", "ac3", "eac3", "alac"}, {"-c:a", "aac", "-b:a", "192k"}, "aac"},
    {".mov",
     {"aac", "mp3", "ac3", "alac", "pcm_s16le", "pcm_s16be", "pcm_s24le", "pcm_f32le"},
     {"-c:a", "aac", "-b:a", "192k"},
     "aac"},
    {".mkv", {}, {"-c:a", "aac", "-b:a", "192k"}, "aac"},
    {".webm", {"opus", "vorbis"}, {"-c:a", "libopus", "-b:a", "160k"}, "opus"},
    {".avi", {"mp3", "ac3", "pcm_s16le"}, {"-c:a", "libmp3lame", "-b:a", "192k"}, "mp3"},
    {".mpg", {"mp2", "mp3", "ac3"}, {"-c:a", "mp2", "-b:a", "192k"}, "mp2"},
    {".mpeg", {"mp2", "mp3", "ac3"}, {"-c:a", "mp2", "-b:a", "192k"}, "mp2"},
};

// The extension keeps its dot and is lowercased, so "Clip.MP4" gives ".mp4"; a path without one
// gives an empty string, which matches no row.
std::string Extension(const std::string& path) {
    std::string extension = std::filesystem::u8path(path).extension().u8string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension;
}

// Null for any extension not in the table, such as ".gif", which callers take as a container
// without sound.
const ContainerAudio* Find(const std::string& outputPath) {
    const std::string extension = Extension(outputPath);
    for (const ContainerAudio& container : kContainers) {
        if (extension == container.extension) return &container;
    }
    return nullptr;
}

// An exact, case-sensitive comparison with ffprobe's codec name.
bool Copies(const ContainerAudio& container, const std::string& codec) {
    if (container.copies.empty()) return true;
    return std::any_of(container.copies.begin(), container.copies.end(),
                       [&codec](const char* kept) { return codec == kept; });
}

}  // namespace

bool ContainerTakesAudio(const std::string& outputPath) { return Find(outputPath) != nullptr; }

std::vector<std::string> AudioCodecOptions(const std::string& outputPath, const std::string& sourceCodec) {
    const ContainerAudio* container = Find(outputPath);
    if (!container) return {"-an"};
    // For example "pcm_s16le" into ".webm" is not in {"opus", "vorbis"}, so the libopus options at
    // 160k come back.
    if (Copies(*container, sourceCodec)) return {"-c:a", "copy"};
    return container->encoder;
}

std::string DescribeAudio(const std::string& outputPath, const std::string& sourceCodec) {
    const ContainerAudio* container = Find(outputPath);
    if (!container) return "no sound (" + Extension(outputPath) + " holds none)";
    if (Copies(*container, sourceCodec)) return "sound copied: " + sourceCodec;
    return "sound encoded as " + std::string(container->encodedAs) + " (the clip's " + sourceCodec +
           " does not go in " + Extension(outputPath) + ")";
}

}  // namespace ffhost
