/*
 * Recognises camera device paths, builds ffmpeg's capture arguments for a camera, and probes a
 * camera's picture through ffprobe into the same VideoInfo a file input fills. Probing runs
 * ffprobe as a child process, collects all of its output, and hands that to ParseProbeOutput. Tool
 * messages are gathered during the probe so that a failure can include them. On Windows, probing
 * always fails with an explanation.
 */
#include "CameraInput.h"

#include <filesystem>

#include "Ffmpeg.h"
#include "System.h"

namespace ffhost {

const char* const kDefaultCamera = "/dev/video0";

namespace {

constexpr const char* kCaptureFormat = "v4l2";

}  // namespace

// Needs at least one character after the prefix, and only digits there. So "/dev/video2" passes,
// while "/dev/video" and "/dev/video0p" do not.
bool IsCameraDevice(const std::string& path) {
    const std::string prefix = "/dev/video";
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
           path.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

std::vector<std::string> CameraInputArguments(const std::string& device) {
    return {"-f", kCaptureFormat, "-i", device};
}

bool ProbeCamera(const std::string& device, VideoInfo* info, std::string* error) {
#ifdef _WIN32
    *error =
        "camera input is read through video4linux, which Windows does not have: record the camera "
        "to a file and give that as --input";
    return false;
#else
    std::error_code ignored;
    // The error_code overload keeps exists from throwing, and a path that cannot be checked counts
    // as absent.
    if (!std::filesystem::exists(device, ignored)) {
        *error =
            "no camera at " + device + ": is one plugged in? Give its device, such as --input /dev/video1";
        return false;
    }
    // An empty result means ffprobe was not found; RequireProgram has then already filled `error`.
    const std::string ffprobe = RequireProgram("ffprobe", "camera input", error);
    if (ffprobe.empty()) return false;
    const std::vector<std::string> command = {ffprobe,
                                              "-v",
                                              "error",
                                              "-f",
                                              kCaptureFormat,
                                              "-select_streams",
                                              "v:0",
                                              "-show_entries",
                                              "stream=width,height,avg_frame_rate,codec_name,pix_fmt",
                                              "-of",
                                              "default=noprint_wrappers=1",
                                              device};
    const ToolMessages messages;
    auto child = ChildProcess::Start(command, ChildProcess::Direction::FromChild, error, messages.File());
    if (!child) return false;
    std::string text;
    char chunk[1024];
    // Reads until Read returns 0, at the end of ffprobe's output, and only then calls Finish to
    // collect the exit status.
    for (std::size_t got; (got = child->Read(chunk, sizeof chunk)) > 0;) text.append(chunk, got);
    if (child->Finish() != 0 || !ParseProbeOutput(text, info)) {
        *error = "cannot open the camera " + device +
                 ": ffprobe could not read it (is another program using it?)" + messages.Report(command);
        return false;
    }
    // Whatever ffprobe reported, a capture is given no alpha and a frame count of -1.
    info->hasAlpha = false;
    info->frames = -1;
    return true;
#endif
}

}  // namespace ffhost
