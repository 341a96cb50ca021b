// Video input: ffmpeg decodes the file into raw RGBA frames on a pipe, turned upright, retimed to
// the render rate, scaled to the render size and flipped to bottom-to-top rows; each frame is
// premultiplied on arrival.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Picture.h"
#include "System.h"

namespace ffhost {

struct VideoInfo {
    // As displayed: a clip stored on its side with a rotation tag (phones) has its sides swapped.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int rotation = 0;  // degrees the player turns the stored picture, 0, 90, 180 or 270
    double fps = 0.0;  // 0 when the file does not say
    int frames = -1;   // -1 when the file does not say
    std::string codec;
    bool hasAlpha = false;   // the stream carries alpha: an alpha pixel format or VP8/VP9 alpha
    std::string audioCodec;  // of the first audio stream; empty when there is none
};

// Asks ffprobe for the first video stream's size, rate, frame count, codec, alpha and
// rotation, and for the first audio stream's codec.
bool ProbeVideo(const std::string& path, VideoInfo* info, std::string* error);

// Parses ffprobe's "key=value" lines (width, height, avg_frame_rate such as 30000/1001,
// nb_read_packets, codec_name, pix_fmt, TAG:alpha_mode, rotation or TAG:rotate); false when
// there is no usable size.
bool ParseProbeOutput(const std::string& text, VideoInfo* info);

class VideoReader {
public:
    VideoReader() = default;
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    // Starts decoding `path` at `width` × `height`, with the decoder that keeps its alpha. With
    // `fps` other than the clip's own, frames are repeated or dropped so that the duration stays.
    bool Open(const std::string& path, const VideoInfo& info, std::uint32_t width, std::uint32_t height,
              double fps, std::string* error);

    // The next frame into `picture` (which must already have the size given to Open). False at
    // the end of the video.
    bool Read(host::Picture* picture);

    // Stops the decoder, quietly also before the end of the video.
    void Close();

private:
    std::unique_ptr<ChildProcess> ffmpeg_;
    std::uint32_t width_ = 0, height_ = 0;
    bool ended_ = false;
};

}  // namespace ffhost
