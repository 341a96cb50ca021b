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
#include "Ffmpeg.h"
#include "Picture.h"
#include "System.h"

namespace ffhost {

// The default quality of H.265 and VP9 output.
constexpr double kDefaultCrf = 18.0;

// H.264's defaults, where the user names no preset or quality. x264 runs beside the plug-in on
// the same cores, so its time slows the render: at 1280x720 on the demo "medium" took 22 ms of
// CPU a frame beyond converting the pixels, "veryfast" 9 ms. "veryfast" at CRF 15 keeps what
// "medium" at CRF 18 kept (320x180 over the checkerboard: 37.8 dB mean, 36.6 dB worst against
// the PNG frames, where "veryfast" at 18 falls to 34.6 dB), for a file 20 % larger.
constexpr double kDefaultX264Crf = 15.0;
constexpr const char* kDefaultX264Preset = "veryfast";

// Everything that decides the encoder's command line.
struct VideoJob {
    std::string path;
    FrameSize size;
    double fps = 0.0;
    bool alpha = false;  // straight RGBA in, an alpha-keeping codec out (VideoKeepsAlpha paths only)
    VideoEncoding encoding;
    AudioSource audio;  // empty path: no sound
};

// The ffmpeg command line that encodes raw frames of the job's size and rate into its path, or
// into `writeTo` when given (a file of the same format that becomes the job's path later).
std::vector<std::string> VideoEncoderCommand(const std::string& ffmpeg, const VideoJob& job,
                                             const std::string& writeTo = {});

// The size the file gets: 4:2:0 and 4:2:2 pixel formats without alpha need even sides, which are
// padded.
FrameSize EncodedVideoSize(const VideoJob& job);

// Encodes one blank frame of the job's size with its codec, quality, preset and pixel format into
// a file of the job's format in the temporary folder, then removes it: false, with ffmpeg's words
// and the command, when ffmpeg refuses the options. Nothing at the job's path is touched.
bool CheckVideoEncoding(const VideoJob& job, Background background, std::string* error);

class VideoWriter {
public:
    VideoWriter() = default;
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // `job.alpha` is decided here from the background and the path. ffmpeg writes to `writeTo`
    // when given, else to the job's path.
    bool Open(VideoJob job, Background background, std::string* error, const std::string& writeTo = {});

    // Frames must have the size given to Open.
    bool Write(const host::Picture& frame, std::string* error);

    // Ends the stream and waits for ffmpeg to finish the file.
    bool Close(std::string* error);

    // Stops the encoder without finishing the file (the caller removes it).
    void Abandon();

    const VideoJob& Job() const { return job_; }

private:
    std::unique_ptr<ChildProcess> ffmpeg_;
    std::vector<std::string> command_;
    std::string writeTo_;  // the temporary file ffmpeg writes, when not the job's path
    ToolMessages messages_;
    VideoJob job_;
    std::vector<std::uint8_t> backdrop_;  // what flattened frames lie on (BackdropBgra)
    std::vector<std::uint8_t> pixels_;    // RGB, or straight RGBA
};

}  // namespace ffhost
