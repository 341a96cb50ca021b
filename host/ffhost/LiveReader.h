// Live pictures through ffmpeg (a camera): a thread drains the pipe as fast as frames come, so
// the source never waits on the host, and the host always gets the newest frame.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Ffmpeg.h"
#include "Picture.h"
#include "System.h"

namespace ffhost {

class LiveReader {
public:
    LiveReader() = default;
    ~LiveReader();
    LiveReader(const LiveReader&) = delete;
    LiveReader& operator=(const LiveReader&) = delete;

    // Starts ffmpeg on `inputArguments` (such as -f v4l2 -i /dev/video0), delivering RGBA at
    // `width` × `height`, rows bottom to top.
    bool Open(const std::vector<std::string>& inputArguments, std::uint32_t width, std::uint32_t height,
              std::string* error);

    // Waits up to `timeoutSeconds` for a frame newer than the last one read and copies the newest
    // into `picture` (which must have the size given to Open). False, with the reason, when the
    // source stopped or sent nothing new in time.
    bool Read(host::Picture* picture, double timeoutSeconds, std::string* error);

    void Close();

private:
    void Pump();

    std::unique_ptr<ChildProcess> ffmpeg_;
    std::vector<std::string> command_;
    ToolMessages messages_;
    std::size_t frameBytes_ = 0;
    std::thread pump_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::uint8_t> incoming_;  // the pump's, outside the lock
    std::vector<std::uint8_t> newest_;
    std::uint64_t received_ = 0;
    std::uint64_t taken_ = 0;
    bool stopped_ = false;
};

}  // namespace ffhost
