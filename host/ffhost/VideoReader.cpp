#include "VideoReader.h"

#include <sstream>
#include <utility>
#include <vector>

#include "Ffmpeg.h"
#include "NumberText.h"

namespace ffhost {
namespace {

bool IsAlphaPixelFormat(const std::string& format) {
    for (const char* start : {"yuva", "gbrap", "ya8", "ya16"}) {
        if (format.rfind(start, 0) == 0) return true;
    }
    for (const char* part : {"rgba", "bgra", "argb", "abgr"}) {
        if (format.find(part) != std::string::npos) return true;
    }
    return false;
}

// FFmpeg's own VP8 and VP9 decoders drop the alpha that WebM stores beside the picture; libvpx's
// keep it.
std::vector<std::string> DecoderFor(const VideoInfo& info) {
    if (!info.hasAlpha) return {};
    if (info.codec == "vp9") return {"-c:v", "libvpx-vp9"};
    if (info.codec == "vp8") return {"-c:v", "libvpx"};
    return {};
}

// The codec of the first audio stream, or empty when there is none or ffprobe cannot tell.
std::string ProbeAudioCodec(const std::string& ffprobe, const std::string& path) {
    std::string ignored;
    auto child = ChildProcess::Start({ffprobe, "-v", "error", "-select_streams", "a:0", "-show_entries",
                                      "stream=codec_name", "-of", "default=noprint_wrappers=1:nokey=1", path},
                                     ChildProcess::Direction::FromChild, &ignored);
    if (!child) return {};
    std::string text;
    char chunk[256];
    for (std::size_t got; (got = child->Read(chunk, sizeof chunk)) > 0;) text.append(chunk, got);
    if (child->Finish() != 0) return {};
    const std::size_t end = text.find_first_of("\r\n");
    return text.substr(0, end);
}

}  // namespace

bool ParseProbeOutput(const std::string& text, VideoInfo* info) {
    VideoInfo parsed;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        int number = 0;
        if (key == "width" && ParseInteger(value, &number) && number > 0) parsed.width = number;
        if (key == "height" && ParseInteger(value, &number) && number > 0) parsed.height = number;
        if (key == "nb_read_packets" && ParseInteger(value, &number) && number > 0) parsed.frames = number;
        if (key == "codec_name") parsed.codec = value;
        if ((key == "rotation" || key == "TAG:rotate") && ParseInteger(value, &number))
            parsed.rotation = ((number % 360) + 360) % 360;
        if ((key == "pix_fmt" && IsAlphaPixelFormat(value)) || (key == "TAG:alpha_mode" && value == "1"))
            parsed.hasAlpha = true;
        if (key == "avg_frame_rate") {
            const std::size_t slash = value.find('/');
            double num = 0.0, den = 1.0;
            const bool ok = slash == std::string::npos ? ParseNumber(value, &num)
                                                       : ParseNumber(value.substr(0, slash), &num) &&
                                                             ParseNumber(value.substr(slash + 1), &den);
            if (ok && num > 0.0 && den > 0.0) parsed.fps = num / den;
        }
    }
    if (parsed.width == 0 || parsed.height == 0) return false;
    if (parsed.rotation % 180 == 90) std::swap(parsed.width, parsed.height);
    *info = parsed;
    return true;
}

bool ProbeVideo(const std::string& path, VideoInfo* info, std::string* error) {
    const std::string ffprobe = RequireProgram("ffprobe", "video input", error);
    if (ffprobe.empty()) return false;
    auto child = ChildProcess::Start(
        {ffprobe, "-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
         "stream=width,height,avg_frame_rate,nb_read_packets,codec_name,pix_fmt:stream_tags=alpha_mode,"
         "rotate:"
         "stream_side_data=rotation",
         "-of", "default=noprint_wrappers=1", path},
        ChildProcess::Direction::FromChild, error);
    if (!child) return false;
    std::string text;
    char chunk[4096];
    for (std::size_t got; (got = child->Read(chunk, sizeof chunk)) > 0;) text.append(chunk, got);
    const int code = child->Finish();
    if (code != 0 || !ParseProbeOutput(text, info)) {
        *error = "cannot read video '" + path + "': ffprobe found no video stream in it";
        return false;
    }
    info->audioCodec = ProbeAudioCodec(ffprobe, path);
    return true;
}

VideoReader::~VideoReader() { Close(); }

bool VideoReader::Open(const std::string& path, const VideoInfo& info, std::uint32_t width,
                       std::uint32_t height, double fps, std::string* error) {
    Close();
    const std::string ffmpeg = RequireProgram("ffmpeg", "video input", error);
    if (ffmpeg.empty()) return false;
    // ffmpeg turns rotated clips upright itself; the fps filter repeats and drops frames as its
    // -r does, keeping the clip's duration.
    std::string filter;
    if (fps > 0.0 && RateText(fps) != RateText(info.fps)) filter = "fps=" + RateText(fps) + ",";
    filter += "scale=" + std::to_string(width) + ":" + std::to_string(height) + ",vflip";
    std::vector<std::string> command = {ffmpeg, "-v", "error", "-nostdin"};
    const std::vector<std::string> decoder = DecoderFor(info);
    command.insert(command.end(), decoder.begin(), decoder.end());
    command.insert(command.end(), {"-i", path, "-map", "0:v:0", "-vsync", "passthrough", "-vf", filter, "-f",
                                   "rawvideo", "-pix_fmt", "rgba", "-"});
    ffmpeg_ = ChildProcess::Start(command, ChildProcess::Direction::FromChild, error);
    width_ = width;
    height_ = height;
    ended_ = false;
    return ffmpeg_ != nullptr;
}

bool VideoReader::Read(host::Picture* picture) {
    const std::size_t bytes = std::size_t(width_) * height_ * 4;
    if (!ffmpeg_ || picture->width != width_ || picture->height != height_ || picture->rgba.size() != bytes) {
        return false;
    }
    if (ffmpeg_->Read(picture->rgba.data(), bytes) != bytes) {
        ended_ = true;
        return false;
    }
    host::PremultiplyPixels(picture->rgba.data(), std::size_t(width_) * height_);
    return true;
}

void VideoReader::Close() {
    if (!ffmpeg_) return;
    // Closing the pipe on a decoder that still has frames makes it print broken-pipe errors.
    if (ended_) {
        ffmpeg_->Finish();
    } else {
        ffmpeg_->Stop();
    }
    ffmpeg_.reset();
}

}  // namespace ffhost
