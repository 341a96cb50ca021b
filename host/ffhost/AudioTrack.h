// The sound of a video input carried into a video output: copied when the output's container
// takes its codec, encoded to one it takes when not.
#pragma once

#include <string>
#include <vector>

#include "ClipPart.h"

namespace ffhost {

// The input file whose first audio stream goes along, and that stream's codec (as ffprobe names
// it). An empty path means no sound.
struct AudioSource {
    std::string path;
    std::string codec;
    ClipPart part;  // the part of the input rendered (-ss, -t): the sound is cut to match
};

// False for outputs that hold no sound (GIF).
bool ContainerTakesAudio(const std::string& outputPath);

// ffmpeg's audio codec options for `outputPath`: "-c:a copy" when its container takes the
// source's codec, otherwise an encoder the container takes.
std::vector<std::string> AudioCodecOptions(const std::string& outputPath, const std::string& sourceCodec);

// "sound copied: aac" or "sound encoded as opus (the clip's pcm_s16le does not go in .webm)", for the
// summary.
std::string DescribeAudio(const std::string& outputPath, const std::string& sourceCodec);

}  // namespace ffhost
