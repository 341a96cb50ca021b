// Video output: each frame is flattened over the background and sent as raw RGB to ffmpeg, which
// encodes it by the file's extension; or, for .mov and .webm with no background, sent with its
// alpha (straight, as video keeps it) and encoded as ProRes 4444 or VP9 with alpha.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Arguments.h"
#include "Picture.h"
#include "System.h"

namespace ffhost {

// The ffmpeg command line that encodes raw frames of the given size and rate into `path`: RGB,
// or RGBA when `alpha` is set (only for paths where VideoKeepsAlpha holds).
std::vector<std::string> VideoEncoderCommand(const std::string& ffmpeg, const std::string& path,
                                             std::uint32_t width, std::uint32_t height, double fps,
                                             bool alpha);

// The size the file gets: formats that want 4:2:0 chroma without alpha are padded to even sides.
FrameSize EncodedVideoSize(const std::string& path, std::uint32_t width, std::uint32_t height, bool alpha);

class VideoWriter {
public:
    bool Open(const std::string& path, std::uint32_t width, std::uint32_t height, double fps,
              Background background, std::string* error);

    // Frames must have the size given to Open.
    bool Write(const host::Picture& frame, std::string* error);

    // Ends the stream and waits for ffmpeg to finish the file.
    bool Close(std::string* error);

    // Stops the encoder without finishing the file (the caller removes it).
    void Abandon();

    bool KeepsAlpha() const { return alpha_; }

private:
    std::unique_ptr<ChildProcess> ffmpeg_;
    std::string path_;
    std::uint32_t width_ = 0, height_ = 0;
    Background background_;
    bool alpha_ = false;
    std::vector<std::uint8_t> pixels_;  // RGB, or straight RGBA
};

}  // namespace ffhost
