// Video output: each frame is flattened over the background and sent as raw RGB to ffmpeg, which
// encodes it by the file's extension (H.264 4:4:4 at a quality that keeps thin strands, colour
// tagged BT.709, unless the user names codec, quality or pixel format); or, for .mov and .webm with no
// background, sent with its alpha (straight, as video keeps it) and encoded as ProRes 4444 or VP9
// with alpha. The sound of a video input can go along.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Arguments.h"
#include "AudioTrack.h"
#include "Picture.h"
#include "System.h"

namespace ffhost {

// The default quality of H.264 and VP9 output: with 4:4:4 chroma it keeps the demo's strands at
// 37 dB PSNR or better against the PNG frames.
constexpr double kDefaultCrf = 18.0;

// Everything that decides the encoder's command line.
struct VideoJob {
    std::string path;
    FrameSize size;
    double fps = 0.0;
    bool alpha = false;  // straight RGBA in, an alpha-keeping codec out (VideoKeepsAlpha paths only)
    VideoEncoding encoding;
    AudioSource audio;  // empty path: no sound
};

// The ffmpeg command line that encodes raw frames of the job's size and rate into its path.
std::vector<std::string> VideoEncoderCommand(const std::string& ffmpeg, const VideoJob& job);

// The size the file gets: 4:2:0 and 4:2:2 pixel formats without alpha need even sides, which are
// padded.
FrameSize EncodedVideoSize(const VideoJob& job);

class VideoWriter {
public:
    // `job.alpha` is decided here from the background and the path.
    bool Open(VideoJob job, Background background, std::string* error);

    // Frames must have the size given to Open.
    bool Write(const host::Picture& frame, std::string* error);

    // Ends the stream and waits for ffmpeg to finish the file.
    bool Close(std::string* error);

    // Stops the encoder without finishing the file (the caller removes it).
    void Abandon();

    const VideoJob& Job() const { return job_; }

private:
    std::unique_ptr<ChildProcess> ffmpeg_;
    VideoJob job_;
    Background background_;
    std::vector<std::uint8_t> pixels_;  // RGB, or straight RGBA
};

}  // namespace ffhost
