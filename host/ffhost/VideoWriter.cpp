#include "VideoWriter.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "Backdrop.h"
#include "Ffmpeg.h"
#include "NumberText.h"

namespace ffhost {
namespace {

std::string Extension(const std::string& path) {
    std::string extension = std::filesystem::u8path(path).extension().u8string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension;
}

// Formats whose usual encoders want 4:2:0 chroma, which needs even sides; GIF keeps its palette.
bool WantsYuv420(const std::string& path, bool alpha) { return !alpha && Extension(path) != ".gif"; }

// ProRes 4444 for QuickTime, VP9 for WebM: the alpha-keeping codecs VJ software plays.
std::vector<std::string> AlphaEncoder(const std::string& path) {
    if (Extension(path) == ".mov")
        return {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le"};
    return {"-c:v", "libvpx-vp9", "-pix_fmt", "yuva420p", "-crf", "30", "-b:v", "0"};
}

}  // namespace

FrameSize EncodedVideoSize(const std::string& path, std::uint32_t width, std::uint32_t height, bool alpha) {
    if (!WantsYuv420(path, alpha)) return {width, height};
    return {width + (width & 1u), height + (height & 1u)};
}

std::vector<std::string> VideoEncoderCommand(const std::string& ffmpeg, const std::string& path,
                                             std::uint32_t width, std::uint32_t height, double fps,
                                             bool alpha) {
    std::vector<std::string> command = {ffmpeg,
                                        "-v",
                                        "error",
                                        "-nostdin",
                                        "-y",
                                        "-f",
                                        "rawvideo",
                                        "-pix_fmt",
                                        alpha ? "rgba" : "rgb24",
                                        "-s",
                                        std::to_string(width) + "x" + std::to_string(height),
                                        "-r",
                                        FormatNumber(fps),
                                        "-i",
                                        "-"};
    if (WantsYuv420(path, alpha)) {
        command.insert(command.end(), {"-vf", "vflip,pad=ceil(iw/2)*2:ceil(ih/2)*2", "-pix_fmt", "yuv420p"});
    } else {
        command.insert(command.end(), {"-vf", "vflip"});
    }
    if (alpha) {
        const std::vector<std::string> encoder = AlphaEncoder(path);
        command.insert(command.end(), encoder.begin(), encoder.end());
    }
    command.push_back(path);
    return command;
}

bool VideoWriter::Open(const std::string& path, std::uint32_t width, std::uint32_t height, double fps,
                       Background background, std::string* error) {
    const std::string ffmpeg = RequireProgram("ffmpeg", "video output", error);
    if (ffmpeg.empty()) return false;
    alpha_ = background.kind == Background::Kind::None && VideoKeepsAlpha(path);
    ffmpeg_ = ChildProcess::Start(VideoEncoderCommand(ffmpeg, path, width, height, fps, alpha_),
                                  ChildProcess::Direction::ToChild, error);
    if (!ffmpeg_) return false;
    path_ = path;
    width_ = width;
    height_ = height;
    background_ = background;
    pixels_.assign(std::size_t(width) * height * (alpha_ ? 4 : 3), 0);
    return true;
}

bool VideoWriter::Write(const host::Picture& frame, std::string* error) {
    if (!ffmpeg_ || frame.width != width_ || frame.height != height_ ||
        frame.rgba.size() != std::size_t(width_) * height_ * 4) {
        *error = "video frame of the wrong size for '" + path_ + "'";
        return false;
    }
    if (alpha_) {
        pixels_.assign(frame.rgba.begin(), frame.rgba.end());
        host::UnpremultiplyPixels(pixels_.data(), std::size_t(width_) * height_);
    } else {
        FlattenToRGB(frame, background_, pixels_.data());
    }
    if (ffmpeg_->Write(pixels_.data(), pixels_.size())) return true;
    *error = "ffmpeg stopped while writing '" + path_ + "' (its message is above)";
    return false;
}

bool VideoWriter::Close(std::string* error) {
    if (!ffmpeg_) return true;
    const int code = ffmpeg_->Finish();
    ffmpeg_.reset();
    if (code == 0) return true;
    *error = "ffmpeg could not write '" + path_ + "' (exit code " + std::to_string(code) +
             "; its message is above)";
    return false;
}

void VideoWriter::Abandon() {
    if (ffmpeg_) ffmpeg_->Stop();
    ffmpeg_.reset();
}

}  // namespace ffhost
