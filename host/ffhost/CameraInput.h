// A camera as input, read through ffmpeg's own capture (video4linux on Linux): where it is, what
// it delivers, and the arguments that open it.
#pragma once

#include <string>
#include <vector>

#include "VideoReader.h"

namespace ffhost {

// The device `--input camera` means.
extern const char* const kDefaultCamera;

// True for a path that names a camera device, such as /dev/video2.
bool IsCameraDevice(const std::string& path);

// Asks ffprobe for the camera's picture size and rate. False, with the reason, when there is no
// camera there or it cannot be opened (another program holding it, say).
bool ProbeCamera(const std::string& device, VideoInfo* info, std::string* error);

// ffmpeg's input arguments that capture from `device`.
std::vector<std::string> CameraInputArguments(const std::string& device);

}  // namespace ffhost
