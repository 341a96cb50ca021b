/*
 * Runs ffmpeg as a child process that scales and flips a live input to raw RGBA, and keeps only
 * its latest complete frame. Open builds the command and starts a pump thread. Pump reads whole
 * frames into a private buffer, swaps it with the shared newest one under the mutex and counts
 * each arrival. Read waits on the condition variable for a count beyond the last one taken and
 * copies the newest out. Close kills the child first so that the pump's blocked read ends, then
 * joins the thread.
 */
#include "LiveReader.h"

#include <chrono>
#include <utility>

#include "Ffmpeg.h"
#include "NumberText.h"

namespace ffhost {

LiveReader::~LiveReader() { Close(); }

bool LiveReader::Open(const std::vector<std::string>& inputArguments, std::uint32_t width,
                      std::uint32_t height, std::string* error) {
    // Closing first means a second Open never leaves an earlier child and pump thread running
    // while the buffers and counters are reset.
    Close();
    const std::string ffmpeg = RequireProgram("ffmpeg", "live input", error);
    if (ffmpeg.empty()) return false;
    command_ = {ffmpeg, "-v", "error", "-nostdin"};
    command_.insert(command_.end(), inputArguments.begin(), inputArguments.end());
    // vflip turns ffmpeg's top-to-bottom rows into the bottom-to-top order of the host's pictures;
    // 640 by 480 gives "scale=640:480,vflip".
    const std::string filter = "scale=" + std::to_string(width) + ":" + std::to_string(height) + ",vflip";
    command_.insert(command_.end(), {"-map", "0:v:0", "-vsync", "passthrough", "-vf", filter, "-f",
                                     "rawvideo", "-pix_fmt", "rgba", "-"});
    ffmpeg_ = ChildProcess::Start(command_, ChildProcess::Direction::FromChild, error, messages_.File());
    if (!ffmpeg_) return false;
    // Four bytes per pixel, so 640x480 gives 1,228,800 bytes, the exact size each pipe read must
    // return.
    frameBytes_ = std::size_t(width) * height * 4;
    incoming_.assign(frameBytes_, 0);
    newest_.assign(frameBytes_, 0);
    received_ = taken_ = 0;
    stopped_ = false;
    pump_ = std::thread(&LiveReader::Pump, this);
    return true;
}

void LiveReader::Pump() {
    for (;;) {
        // The read runs outside the lock into incoming_, which only this thread touches. A short
        // read, at the end of the stream or after Close kills ffmpeg, ends the pump.
        const bool whole = ffmpeg_->Read(incoming_.data(), frameBytes_) == frameBytes_;
        const std::lock_guard<std::mutex> lock(mutex_);
        if (whole) {
            // Swapping, not copying, keeps the whole frame in newest_ and hands the old buffer
            // back for the next read. A frame nobody took is simply overwritten.
            std::swap(incoming_, newest_);
            ++received_;
        } else {
            stopped_ = true;
        }
        arrived_.notify_all();
        if (!whole) return;
    }
}

bool LiveReader::Read(host::Picture* picture, double timeoutSeconds, std::string* error) {
    if (!ffmpeg_ || picture->rgba.size() != frameBytes_) {
        *error = "the live input is not open at this picture's size";
        return false;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    const bool fresh = arrived_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                         [this] { return received_ > taken_ || stopped_; });
    // A waiting frame is delivered even when the source has stopped since; `fresh` only picks the
    // message when none is waiting.
    if (received_ > taken_) {
        picture->rgba.assign(newest_.begin(), newest_.end());
        // Jumping to received_ drops any frames that came in between, so the next wait needs a
        // frame newer than this one.
        taken_ = received_;
        return true;
    }
    *error = (fresh ? "the live input stopped sending pictures"
                    : "the live input sent no picture for " + FormatNumber(timeoutSeconds) + " s") +
             messages_.Report(command_);
    return false;
}

void LiveReader::Close() {
    if (!ffmpeg_) return;
    // Kill before join: the pump is usually blocked reading the pipe, and only the child's end
    // makes that read return.
    ffmpeg_->Kill();
    if (pump_.joinable()) pump_.join();
    ffmpeg_->Stop();
    ffmpeg_.reset();
}

}  // namespace ffhost
