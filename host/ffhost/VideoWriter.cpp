#include "VideoWriter.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "Backdrop.h"
#include "CrashGuard.h"
#include "Ffmpeg.h"
#include "NumberText.h"
#include "WholeFile.h"

namespace ffhost {
namespace {

std::string Extension(const std::string& path) {
    std::string extension = std::filesystem::u8path(path).extension().u8string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension;
}

bool IsGif(const std::string& path) { return Extension(path) == ".gif"; }

// The codec ffhost picks where the user names none: ProRes 4444 and VP9 keep alpha; without it,
// H.264 where the container takes it, VP9 for WebM, and ffmpeg's own choice elsewhere.
std::string DefaultCodec(const std::string& path, bool alpha) {
    const std::string extension = Extension(path);
    if (extension == ".webm") return "libvpx-vp9";
    if (alpha) return "prores_ks";
    for (const char* h264 : {".mp4", ".m4v", ".mov", ".mkv", ".avi"}) {
        if (extension == h264) return "libx264";
    }
    return {};
}

// Full chroma by default: thin saturated strands over a background lose a third of their
// colour to 4:2:0 (32 dB against the PNG frames on the demo, 37 to 40 dB with 4:4:4). MPEG-1 and
// MPEG-2 know only 4:2:0.
std::string DefaultPixelFormat(const std::string& path, bool alpha) {
    const std::string extension = Extension(path);
    if (IsGif(path)) return {};
    if (alpha) return extension == ".mov" ? "yuva444p10le" : "yuva420p";
    return extension == ".mpg" || extension == ".mpeg" ? "yuv420p" : "yuv444p";
}

std::string PixelFormatOf(const VideoJob& job) {
    return job.encoding.pixelFormat.empty() ? DefaultPixelFormat(job.path, job.alpha)
                                            : job.encoding.pixelFormat;
}

// Chroma shared between two columns (4:2:0, 4:2:2, NV12) needs even sides for H.264 and most
// codecs; the alpha-keeping ones take odd sides.
bool WantsEvenSides(const VideoJob& job) {
    const std::string pixelFormat = PixelFormatOf(job);
    return !job.alpha &&
           (pixelFormat.find("420") != std::string::npos || pixelFormat.find("422") != std::string::npos ||
            pixelFormat == "nv12" || pixelFormat == "nv21");
}

std::vector<std::string> CodecOptions(const VideoJob& job) {
    const std::string codec =
        job.encoding.codec.empty() ? DefaultCodec(job.path, job.alpha) : job.encoding.codec;
    std::vector<std::string> options;
    if (!codec.empty()) options = {"-c:v", codec};
    if (codec == "prores_ks" && job.alpha) options.insert(options.end(), {"-profile:v", "4444"});
    const bool takesCrf = codec == "libx264" || codec == "libx265" || codec == "libvpx-vp9";
    if (job.encoding.crf || takesCrf) {
        const double defaultCrf = codec == "libx264" ? kDefaultX264Crf : kDefaultCrf;
        options.insert(options.end(), {"-crf", FormatNumber(job.encoding.crf.value_or(defaultCrf))});
    }
    if (codec == "libvpx-vp9") options.insert(options.end(), {"-b:v", "0"});
    if (!job.encoding.preset.empty()) {
        options.insert(options.end(), {"-preset", job.encoding.preset});
    } else if (codec == "libx264") {
        options.insert(options.end(), {"-preset", kDefaultX264Preset});
    }
    const std::string pixelFormat = PixelFormatOf(job);
    if (!pixelFormat.empty()) options.insert(options.end(), {"-pix_fmt", pixelFormat});
    return options;
}

// RGB becomes YUV by the BT.709 matrix at video range, and the file says so, so that players
// turn it back into the same colours.
const std::vector<std::string> kBt709Tags = {"-colorspace", "bt709", "-color_primaries", "bt709",
                                             "-color_trc",  "bt709", "-color_range",     "tv"};

constexpr const char* kBt709Frames =
    "setparams=range=tv:color_primaries=bt709:color_trc=bt709:colorspace=bt709";

std::string FilterChain(const VideoJob& job) {
    std::string chain = "vflip";
    if (WantsEvenSides(job)) chain += ",pad=ceil(iw/2)*2:ceil(ih/2)*2";
    // The frames carry the tags too: ProRes writes the frames' own, not the options'.
    if (!IsGif(job.path)) chain += ",scale=out_color_matrix=bt709:out_range=tv," + std::string(kBt709Frames);
    return chain;
}

}  // namespace

FrameSize EncodedVideoSize(const VideoJob& job) {
    if (!WantsEvenSides(job)) return job.size;
    return {job.size.width + (job.size.width & 1u), job.size.height + (job.size.height & 1u)};
}

std::vector<std::string> VideoEncoderCommand(const std::string& ffmpeg, const VideoJob& job,
                                             const std::string& writeTo) {
    std::vector<std::string> command = {
        ffmpeg,
        "-v",
        "error",
        "-nostdin",
        "-y",
        "-f",
        "rawvideo",
        "-pix_fmt",
        job.alpha ? "rgba" : "rgb24",
        "-s",
        std::to_string(job.size.width) + "x" + std::to_string(job.size.height),
        "-r",
        RateText(job.fps),
        "-i",
        "-"};
    const bool sound = !job.audio.path.empty() && ContainerTakesAudio(job.path);
    if (sound) {
        const std::vector<std::string> part = ClipPartArguments(job.audio.part);
        command.insert(command.end(), part.begin(), part.end());
        command.insert(command.end(), {"-i", job.audio.path, "-map", "0:v:0", "-map", "1:a:0"});
    }
    command.insert(command.end(), {"-vf", FilterChain(job)});
    const std::vector<std::string> codec = CodecOptions(job);
    command.insert(command.end(), codec.begin(), codec.end());
    if (!IsGif(job.path)) command.insert(command.end(), kBt709Tags.begin(), kBt709Tags.end());
    if (sound) {
        const std::vector<std::string> audio = AudioCodecOptions(job.path, job.audio.codec);
        command.insert(command.end(), audio.begin(), audio.end());
        // The sound ends with the last frame written, however many that turn out to be.
        command.push_back("-shortest");
    }
    command.push_back(writeTo.empty() ? job.path : writeTo);
    return command;
}

namespace {

// Alpha goes into the file where there is no background to flatten it on and the format keeps it.
bool WritesAlpha(Background background, const std::string& path) {
    return background.kind == Background::Kind::None && VideoKeepsAlpha(path);
}

}  // namespace

bool CheckVideoEncoding(const VideoJob& job, Background background, std::string* error) {
    const std::string ffmpeg = RequireProgram("ffmpeg", "video output", error);
    if (ffmpeg.empty()) return false;
    VideoJob trial = job;
    trial.alpha = WritesAlpha(background, job.path);
    trial.audio = {};
    std::error_code ignored;
    const std::string writeTo = host::TemporaryPathBeside(
        (std::filesystem::temp_directory_path(ignored) / std::filesystem::u8path(job.path).filename())
            .u8string());
    const std::vector<std::string> command = VideoEncoderCommand(ffmpeg, trial, writeTo);
    const ToolMessages messages;
    auto child = ChildProcess::Start(command, ChildProcess::Direction::ToChild, error, messages.File());
    if (!child) return false;
    const std::vector<std::uint8_t> blank(
        std::size_t(job.size.width) * job.size.height * (trial.alpha ? 4 : 3), 0);
    child->Write(blank.data(), blank.size());
    const int code = child->Finish();
    std::filesystem::remove(std::filesystem::u8path(writeTo), ignored);
    if (code == 0) return true;
    *error = "ffmpeg refuses the encoder options for '" + job.path + "'" + messages.Report(command);
    return false;
}

VideoWriter::~VideoWriter() { StopRemovingIfCrashing(writeTo_); }

bool VideoWriter::Open(VideoJob job, Background background, std::string* error, const std::string& writeTo) {
    const std::string ffmpeg = RequireProgram("ffmpeg", "video output", error);
    if (ffmpeg.empty()) return false;
    job.alpha = WritesAlpha(background, job.path);
    command_ = VideoEncoderCommand(ffmpeg, job, writeTo);
    ffmpeg_ = ChildProcess::Start(command_, ChildProcess::Direction::ToChild, error, messages_.File());
    if (!ffmpeg_) return false;
    // A file under another name is a temporary one, which a crash must not leave behind.
    if (!writeTo.empty()) RemoveIfCrashing(writeTo, ffmpeg_->Id());
    writeTo_ = writeTo;
    job_ = std::move(job);
    if (!job_.alpha) {
        backdrop_.resize(std::size_t(job_.size.width) * job_.size.height * 4);
        BackdropBgra(background, job_.size.width, job_.size.height, backdrop_.data());
    }
    pixels_.assign(std::size_t(job_.size.width) * job_.size.height * (job_.alpha ? 4 : 3), 0);
    return true;
}

bool VideoWriter::Write(const host::Picture& frame, std::string* error) {
    if (!ffmpeg_ || frame.width != job_.size.width || frame.height != job_.size.height ||
        frame.rgba.size() != std::size_t(frame.width) * frame.height * 4) {
        *error = "video frame of the wrong size for '" + job_.path + "'";
        return false;
    }
    if (job_.alpha) {
        pixels_.assign(frame.rgba.begin(), frame.rgba.end());
        host::UnpremultiplyPixels(pixels_.data(), std::size_t(frame.width) * frame.height);
    } else {
        FlattenToRGB(frame, backdrop_.data(), pixels_.data());
    }
    if (ffmpeg_->Write(pixels_.data(), pixels_.size())) return true;
    // The pipe closed: ffmpeg has ended, and its exit and words say why.
    StopRemovingIfCrashing(writeTo_);
    const int code = ffmpeg_->Finish();
    ffmpeg_.reset();
    *error = "ffmpeg stopped while writing '" + job_.path + "' (exit code " + std::to_string(code) + ")" +
             messages_.Report(command_);
    return false;
}

bool VideoWriter::Close(std::string* error) {
    if (!ffmpeg_) return true;
    StopRemovingIfCrashing(writeTo_);
    const int code = ffmpeg_->Finish();
    ffmpeg_.reset();
    if (code == 0) return true;
    *error = "ffmpeg could not write '" + job_.path + "' (exit code " + std::to_string(code) + ")" +
             messages_.Report(command_);
    return false;
}

void VideoWriter::Abandon() {
    StopRemovingIfCrashing(writeTo_);
    if (ffmpeg_) ffmpeg_->Stop();
    ffmpeg_.reset();
}

}  // namespace ffhost
