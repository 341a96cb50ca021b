// Video output: each frame is flattened over the background (most video formats keep no alpha)
// and sent as raw RGB to ffmpeg, which encodes it by the file's extension.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Arguments.h"
#include "Picture.h"
#include "System.h"

namespace ffhost {

// The ffmpeg command line that encodes raw RGB frames of the given size and rate into `path`.
std::vector<std::string> VideoEncoderCommand(const std::string& ffmpeg, const std::string& path,
                                             std::uint32_t width, std::uint32_t height, double fps);

class VideoWriter {
public:
    bool Open(const std::string& path, std::uint32_t width, std::uint32_t height, double fps,
              Background background, std::string* error);

    // Frames must have the size given to Open.
    bool Write(const host::Picture& frame, std::string* error);

    // Ends the stream and waits for ffmpeg to finish the file.
    bool Close(std::string* error);

private:
    std::unique_ptr<ChildProcess> ffmpeg_;
    std::string path_;
    std::uint32_t width_ = 0, height_ = 0;
    Background background_;
    std::vector<std::uint8_t> rgb_;
};

}  // namespace ffhost
