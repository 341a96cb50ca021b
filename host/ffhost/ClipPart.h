// The part of a video input a render reads (ffmpeg's -ss and -t), which its sound follows.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace ffhost {

struct ClipPart {
    double start = 0.0;            // seconds from the clip's start
    std::optional<double> length;  // seconds; none: to the clip's end

    bool Whole() const { return start <= 0.0 && !length; }
};

// ffmpeg's input options that read only this part ("-ss 12.5 -t 3"); none for the whole clip.
inline std::vector<std::string> ClipPartArguments(const ClipPart& part) {
    const auto seconds = [](double value) {
        char text[40];
        std::snprintf(text, sizeof text, "%.6f", value);
        return std::string(text);
    };
    std::vector<std::string> arguments;
    if (part.start > 0.0) arguments.insert(arguments.end(), {"-ss", seconds(part.start)});
    if (part.length) arguments.insert(arguments.end(), {"-t", seconds(*part.length)});
    return arguments;
}

}  // namespace ffhost
