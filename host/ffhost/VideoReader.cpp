/*
 * Reads video through the ffprobe and ffmpeg command-line tools, each run as a child process whose
 * messages are kept for error reports. ProbeVideo asks ffprobe about the first video stream,
 * ParseProbeOutput turns its key=value lines into a VideoInfo, and the first audio stream's codec
 * is added. ReadFramesAcross samples a few evenly spread frames with a single ffmpeg run.
 * VideoReader streams every frame of a clip part as raw RGBA from a long-lived ffmpeg: Open comes
 * before Read, and Close ends the process. Every frame arrives scaled to the asked size and
 * premultiplied.
 */
#include "VideoReader.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

#include "Ffmpeg.h"
#include "NumberText.h"

namespace ffhost {
namespace {

// The first set must start the name and the second may appear anywhere, e.g. "yuva420p" matches by
// prefix and "rgba64le" by substring.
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
    // Clips without alpha keep ffmpeg's own choice of decoder.
    if (!info.hasAlpha) return {};
    if (info.codec == "vp9") return {"-c:v", "libvpx-vp9"};
    if (info.codec == "vp8") return {"-c:v", "libvpx"};
    return {};
}

// The codec of the first audio stream, or empty when there is none or ffprobe cannot tell.
std::string ProbeAudioCodec(const std::string& ffprobe, const std::string& path) {
    std::string ignored;
    // The messages are discarded and any start error is ignored: every failure just leaves the
    // audio codec empty.
    const ToolMessages quiet;
    auto child = ChildProcess::Start({ffprobe, "-v", "error", "-select_streams", "a:0", "-show_entries",
                                      "stream=codec_name", "-of", "default=noprint_wrappers=1:nokey=1", path},
                                     ChildProcess::Direction::FromChild, &ignored, quiet.File());
    if (!child) return {};
    std::string text;
    char chunk[256];
    for (std::size_t got; (got = child->Read(chunk, sizeof chunk)) > 0;) text.append(chunk, got);
    if (child->Finish() != 0) return {};
    // Only the first line is kept; with no line break, npos keeps the whole text.
    const std::size_t end = text.find_first_of("\r\n");
    return text.substr(0, end);
}

}  // namespace

bool ParseProbeOutput(const std::string& text, VideoInfo* info) {
    // The result is built apart, so `info` stays untouched when parsing fails.
    VideoInfo parsed;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Strips the carriage return of CRLF output before keys and values are compared.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        int number = 0;
        // Non-positive or unreadable sizes are ignored, leaving 0, which fails the check after the
        // loop.
        if (key == "width" && ParseInteger(value, &number) && number > 0) parsed.width = number;
        if (key == "height" && ParseInteger(value, &number) && number > 0) parsed.height = number;
        if (key == "nb_read_packets" && ParseInteger(value, &number) && number > 0) parsed.frames = number;
        if (key == "codec_name") parsed.codec = value;
        if ((key == "rotation" || key == "TAG:rotate") && ParseInteger(value, &number))
            parsed.rotation = ((number % 360) + 360) % 360;
        if ((key == "pix_fmt" && IsAlphaPixelFormat(value)) || (key == "TAG:alpha_mode" && value == "1"))
            parsed.hasAlpha = true;
        // "30000/1001" gives about 29.97. A bare number is read with a denominator of 1, and "0/0"
        // is rejected, keeping the default fps.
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
    // ffmpeg outputs rotated clips upright, so a quarter turn swaps the reported size: 1920x1080
    // at rotation 90 becomes 1080x1920.
    if (parsed.rotation % 180 == 90) std::swap(parsed.width, parsed.height);
    *info = parsed;
    return true;
}

bool ProbeVideo(const std::string& path, VideoInfo* info, std::string* error) {
    const std::string ffprobe = RequireProgram("ffprobe", "video input", error);
    if (ffprobe.empty()) return false;
    const std::vector<std::string> command = {
        ffprobe,
        "-v",
        "error",
        "-count_packets",
        "-select_streams",
        "v:0",
        "-show_entries",
        "stream=width,height,avg_frame_rate,nb_read_packets,codec_name,pix_fmt:stream_tags=alpha_mode,"
        "rotate:"
        "stream_side_data=rotation",
        "-of",
        "default=noprint_wrappers=1",
        path};
    const ToolMessages messages;
    auto child = ChildProcess::Start(command, ChildProcess::Direction::FromChild, error, messages.File());
    if (!child) return false;
    std::string text;
    char chunk[4096];
    for (std::size_t got; (got = child->Read(chunk, sizeof chunk)) > 0;) text.append(chunk, got);
    const int code = child->Finish();
    // ffprobe's messages are attached only when it exited with an error; clean output that simply
    // lacks a size gets the plain reason.
    if (code != 0 || !ParseProbeOutput(text, info)) {
        *error = "cannot read video '" + path + "': ffprobe found no video stream in it" +
                 (code != 0 ? messages.Report(command) : std::string());
        return false;
    }
    // Runs only after the video probe succeeded; a clip without audio gets an empty codec.
    info->audioCodec = ProbeAudioCodec(ffprobe, path);
    return true;
}

double ClipSeconds(const VideoInfo& info) {
    // 0 whenever the frame count or the rate is unknown.
    return info.frames > 0 && info.fps > 0.0 ? info.frames / info.fps : 0.0;
}

// A span of frame indices, clamped to [0, frames]; an open-ended part runs to the last frame.
FrameSpan FramesOfPart(const VideoInfo& info, const ClipPart& part) {
    if (info.frames <= 0 || info.fps <= 0.0) return {};
    // A hair below each bound, so that a start on a frame's time includes that frame.
    const auto frameAt = [&info](double seconds) {
        // For example, at 25 fps a start of 1.0 s gives 25. Without the epsilon, a product that
        // rounds to 25.0000001 would ceil to 26.
        return std::clamp(static_cast<int>(std::ceil(seconds * info.fps - 1e-6)), 0, info.frames);
    };
    const int first = frameAt(part.start);
    return {first, part.length ? frameAt(part.start + *part.length) : info.frames};
}

bool ReadFramesAcross(const std::string& path, const VideoInfo& info, const ClipPart& part, int count,
                      std::uint32_t width, std::uint32_t height, std::vector<host::Picture>* frames,
                      std::string* error) {
    const std::string ffmpeg = RequireProgram("ffmpeg", "video input", error);
    if (ffmpeg.empty()) return false;
    const FrameSpan span = FramesOfPart(info, part);
    const int available = span.end - span.first;
    // With an empty span (unknown count or rate, or a part past the end), one frame is read from
    // the part as given.
    const int taken = available > 0 ? std::min(count, available) : 1;
    // One ffmpeg opens the clip once for each frame, seeking each to its place, and joins the
    // frames into one stream: a process for each frame took twice as long.
    std::vector<std::string> command = {ffmpeg, "-v", "error", "-nostdin"};
    const std::vector<std::string> decoder = DecoderFor(info);
    std::string graph, joined;
    for (int step = 0; step < taken; ++step) {
        // The middle frame of each of `taken` equal stretches, so that neither end alone decides;
        // sought half a frame early, since the first frame at or after the time is the one read.
        const int index = span.first + static_cast<int>((step + 0.5) * available / taken);
        const ClipPart at =
            available > 0 ? ClipPart{std::max(0.0, (index - 0.5) / info.fps), std::nullopt} : part;
        // Decoder and seek options apply to the next input only, so they repeat before every -i.
        command.insert(command.end(), decoder.begin(), decoder.end());
        const std::vector<std::string> seek = ClipPartArguments(at);
        command.insert(command.end(), seek.begin(), seek.end());
        command.insert(command.end(), {"-i", path});
        const std::string label = "[v" + std::to_string(step) + "]";
        // Each input keeps one frame, scaled and given timestamps from zero, then all of them are
        // concatenated in step order.
        graph += "[" + std::to_string(step) + ":v:0]trim=end_frame=1,scale=" + std::to_string(width) + ":" +
                 std::to_string(height) + ",setpts=PTS-STARTPTS" + label + ";";
        joined += label;
    }
    graph += joined + "concat=n=" + std::to_string(taken) + ":v=1:a=0[out]";
    command.insert(command.end(), {"-filter_complex", graph, "-map", "[out]", "-vsync", "passthrough", "-f",
                                   "rawvideo", "-pix_fmt", "rgba", "-"});
    const ToolMessages messages;
    auto child = ChildProcess::Start(command, ChildProcess::Direction::FromChild, error, messages.File());
    if (!child) return false;
    frames->clear();
    for (int step = 0; step < taken; ++step) {
        host::Picture frame = host::Picture::Blank(width, height);
        // A short read stops collecting: fewer than `taken` frames may come back, and any frame at
        // all counts as success.
        if (child->Read(frame.rgba.data(), frame.rgba.size()) != frame.rgba.size()) break;
        host::PremultiplyPixels(frame.rgba.data(), std::size_t(width) * height);
        frames->push_back(std::move(frame));
    }
    // The exit code is not consulted; only whether frames arrived decides the result.
    child->Finish();
    if (!frames->empty()) return true;
    *error = "cannot read frames of '" + path + "'" + messages.Report(command);
    return false;
}

VideoReader::~VideoReader() { Close(); }

bool VideoReader::Open(const std::string& path, const VideoInfo& info, const ClipPart& part,
                       std::uint32_t width, std::uint32_t height, double fps, std::string* error) {
    // Reopening ends any ffmpeg still running from the last Open.
    Close();
    const std::string ffmpeg = RequireProgram("ffmpeg", "video input", error);
    if (ffmpeg.empty()) return false;
    // ffmpeg turns rotated clips upright itself; the fps filter repeats and drops frames as its
    // -r does, keeping the clip's duration.
    std::string filter;
    // Adds the fps filter only when the asked rate's text differs from the clip's; a rate of 0 or
    // below keeps the clip's own.
    if (fps > 0.0 && RateText(fps) != RateText(info.fps)) filter = "fps=" + RateText(fps) + ",";
    // vflip makes ffmpeg deliver the rows in reverse order, bottom row first.
    filter += "scale=" + std::to_string(width) + ":" + std::to_string(height) + ",vflip";
    command_ = {ffmpeg, "-v", "error", "-nostdin"};
    const std::vector<std::string> decoder = DecoderFor(info);
    command_.insert(command_.end(), decoder.begin(), decoder.end());
    // Before -i, -ss seeks the input (decoding from the key frame before it to land exactly) and
    // -t ends it.
    const std::vector<std::string> cut = ClipPartArguments(part);
    command_.insert(command_.end(), cut.begin(), cut.end());
    command_.insert(command_.end(), {"-i", path, "-map", "0:v:0", "-vsync", "passthrough", "-vf", filter,
                                     "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
    ffmpeg_ = ChildProcess::Start(command_, ChildProcess::Direction::FromChild, error, messages_.File());
    // State is reset even when the start fails; ffmpeg_ is then null, and Read refuses.
    path_ = path;
    failure_.clear();
    width_ = width;
    height_ = height;
    ended_ = false;
    return ffmpeg_ != nullptr;
}

bool VideoReader::Read(host::Picture* picture) {
    // Four bytes per pixel, e.g. 1280x720 needs 3,686,400 bytes.
    const std::size_t bytes = std::size_t(width_) * height_ * 4;
    // The caller must hand in a picture already sized to the Open size, such as one from
    // Picture::Blank.
    if (!ffmpeg_ || picture->width != width_ || picture->height != height_ || picture->rgba.size() != bytes) {
        return false;
    }
    // A short read means either the end of the clip or a decode error. The exit code tells them
    // apart, and failure_ stays empty at a clean end.
    if (ffmpeg_->Read(picture->rgba.data(), bytes) != bytes) {
        ended_ = true;
        const int code = ffmpeg_->Finish();
        if (code != 0) {
            failure_ = "ffmpeg could not decode '" + path_ + "' (exit code " + std::to_string(code) + ")" +
                       messages_.Report(command_);
        }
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
