// Writes rendered frames to an output on a thread of its own, so that encoding a PNG or feeding
// ffmpeg overlaps the plug-in drawing the next frame. Frames are copied into a few buffers made
// once; the renderer waits only when all of them are still being written.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OutputSink.h"
#include "Picture.h"

namespace ffhost {

class OutputQueue {
public:
    // Frames of `size` go to `sink`, which must outlive the queue.
    OutputQueue(OutputSink* sink, FrameSize size);
    // Writes what is queued, then stops the thread.
    ~OutputQueue();
    OutputQueue(const OutputQueue&) = delete;
    OutputQueue& operator=(const OutputQueue&) = delete;

    // Queues a copy of the frame. False, with the reason, when an earlier frame failed to be
    // written or the frame has another size.
    bool Write(int index, const host::Picture& frame, std::string* error);

    // Waits until every queued frame is written. False, with the first failure's reason.
    bool Drain(std::string* error);

    // Seconds the thread spent writing.
    double BusySeconds() const;

private:
    struct Job {
        int index;
        std::size_t slot;
    };

    void Run();

    OutputSink* sink_;
    std::vector<host::Picture> slots_;
    std::vector<std::size_t> free_;
    std::deque<Job> queued_;
    bool writing_ = false;
    bool stopping_ = false;
    std::string failure_;
    double busySeconds_ = 0.0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::thread worker_;
};

}  // namespace ffhost
