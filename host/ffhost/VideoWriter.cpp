#include "VideoWriter.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "Backdrop.h"
#include "Ffmpeg.h"
#include "NumberText.h"

namespace ffhost {
namespace {

// Formats whose usual encoders want 4:2:0 chroma, which needs even sides; GIF keeps its palette.
bool WantsYuv420(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension != ".gif";
}

}  // namespace

std::vector<std::string> VideoEncoderCommand(const std::string& ffmpeg, const std::string& path,
                                             std::uint32_t width, std::uint32_t height, double fps) {
    std::vector<std::string> command = {ffmpeg,
                                        "-v",
                                        "error",
                                        "-nostdin",
                                        "-y",
                                        "-f",
                                        "rawvideo",
                                        "-pix_fmt",
                                        "rgb24",
                                        "-s",
                                        std::to_string(width) + "x" + std::to_string(height),
                                        "-r",
                                        FormatNumber(fps),
                                        "-i",
                                        "-"};
    if (WantsYuv420(path)) {
        command.insert(command.end(), {"-vf", "vflip,pad=ceil(iw/2)*2:ceil(ih/2)*2", "-pix_fmt", "yuv420p"});
    } else {
        command.insert(command.end(), {"-vf", "vflip"});
    }
    command.push_back(path);
    return command;
}

bool VideoWriter::Open(const std::string& path, std::uint32_t width, std::uint32_t height, double fps,
                       Background background, std::string* error) {
    const std::string ffmpeg = RequireProgram("ffmpeg", "video output", error);
    if (ffmpeg.empty()) return false;
    ffmpeg_ = ChildProcess::Start(VideoEncoderCommand(ffmpeg, path, width, height, fps),
                                  ChildProcess::Direction::ToChild, error);
    if (!ffmpeg_) return false;
    path_ = path;
    width_ = width;
    height_ = height;
    background_ = background;
    rgb_.assign(std::size_t(width) * height * 3, 0);
    return true;
}

bool VideoWriter::Write(const host::Picture& frame, std::string* error) {
    if (!ffmpeg_ || frame.width != width_ || frame.height != height_ ||
        frame.rgba.size() != std::size_t(width_) * height_ * 4) {
        *error = "video frame of the wrong size for '" + path_ + "'";
        return false;
    }
    FlattenToRGB(frame, background_, rgb_.data());
    if (ffmpeg_->Write(rgb_.data(), rgb_.size())) return true;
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

}  // namespace ffhost
