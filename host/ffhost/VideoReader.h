// Video input: ffmpeg decodes the file into raw RGBA frames on a pipe, turned upright, retimed to
// the render rate, scaled to the render size and flipped to bottom-to-top rows; each frame is
// premultiplied on arrival.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ClipPart.h"
#include "Ffmpeg.h"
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

// The clip's length in seconds, from its frame count and rate; 0 when the file says neither.
double ClipSeconds(const VideoInfo& info);

// The clip's own frames a part holds: from the first at or after its start to the last before its
// end, as numbers from the clip's first frame (`end` one past the last). Both 0 when the file
// says no frame count or rate.
struct FrameSpan {
    int first = 0;
    int end = 0;
};
FrameSpan FramesOfPart(const VideoInfo& info, const ClipPart& part);

// Up to `count` frames of the part of the clip, at even steps across it (the first alone where the
// length is unknown), each `width` × `height`. False, with the reason, when none can be read.
bool ReadFramesAcross(const std::string& path, const VideoInfo& info, const ClipPart& part, int count,
                      std::uint32_t width, std::uint32_t height, std::vector<host::Picture>* frames,
                      std::string* error);

class VideoReader {
public:
    VideoReader() = default;
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    // Starts decoding the part of `path` at `width` × `height`, with the decoder that keeps its
    // alpha. With `fps` other than the clip's own, frames are repeated or dropped so that the
    // duration stays.
    bool Open(const std::string& path, const VideoInfo& info, const ClipPart& part, std::uint32_t width,
              std::uint32_t height, double fps, std::string* error);

    // The next frame into `picture` (which must already have the size given to Open). False at
    // the end of the video, and when the decoder failed: then Failure() says why.
    bool Read(host::Picture* picture);

    // What the decoder printed so far (a damaged clip's errors), in brief; empty when nothing.
    std::string Complaints() const { return messages_.Gist(); }

    // Why the decoder stopped before the end, with its last words and command; empty when it did not.
    const std::string& Failure() const { return failure_; }

    // Stops the decoder, quietly also before the end of the video.
    void Close();

private:
    std::unique_ptr<ChildProcess> ffmpeg_;
    std::vector<std::string> command_;
    ToolMessages messages_;
    std::string path_;
    std::string failure_;
    std::uint32_t width_ = 0, height_ = 0;
    bool ended_ = false;
};

}  // namespace ffhost
