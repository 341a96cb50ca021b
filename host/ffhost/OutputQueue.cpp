/*
 * Moves frame writing to a worker thread through a fixed pool of picture slots. Write takes a free
 * slot, copies the frame into it outside the lock and queues a job. Run takes jobs in order, calls
 * the sink without the lock, then frees the slot and records the first failure. One condition
 * variable carries every change, so Write, Drain and the worker each wake and recheck their own
 * condition. The destructor lets the worker empty the queue before joining it.
 */
#include "OutputQueue.h"

#include "Progress.h"

namespace ffhost {
namespace {

// Two frames in hand: one being written while the next is drawn, and one more to absorb an
// encoder that is briefly slower than the plug-in.
constexpr std::size_t kSlots = 3;

}  // namespace

OutputQueue::OutputQueue(OutputSink* sink, FrameSize size) : sink_(sink) {
    for (std::size_t i = 0; i < kSlots; ++i) {
        // Slots are sized once, here; Write refuses a frame of another size rather than
        // reallocate.
        slots_.push_back(host::Picture::Blank(size.width, size.height));
        free_.push_back(i);
    }
    worker_ = std::thread([this] { Run(); });
}

OutputQueue::~OutputQueue() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

bool OutputQueue::Write(int index, const host::Picture& frame, std::string* error) {
    std::unique_lock<std::mutex> lock(mutex_);
    // This blocks only while all three slots are held, and it wakes at once on a recorded failure
    // so that the renderer stops.
    changed_.wait(lock, [this] { return !free_.empty() || !failure_.empty(); });
    if (!failure_.empty()) {
        *error = failure_;
        return false;
    }
    const std::size_t slot = free_.back();
    host::Picture& copy = slots_[slot];
    // The size is checked before the slot leaves the free list, so a refused frame loses no slot.
    if (frame.width != copy.width || frame.height != copy.height || frame.rgba.size() != copy.rgba.size()) {
        *error = "frame " + std::to_string(index) + " has another size than the output";
        return false;
    }
    free_.pop_back();
    lock.unlock();
    // The slot is this thread's until it is queued: copy without holding the lock.
    copy.rgba.assign(frame.rgba.begin(), frame.rgba.end());
    lock.lock();
    queued_.push_back({index, slot});
    changed_.notify_all();
    return true;
}

bool OutputQueue::Drain(std::string* error) {
    std::unique_lock<std::mutex> lock(mutex_);
    // writing_ covers a job already popped but still at the sink. Without it, Drain could return
    // while the last frame is being written.
    changed_.wait(lock, [this] { return (queued_.empty() && !writing_) || !failure_.empty(); });
    if (failure_.empty()) return true;
    *error = failure_;
    return false;
}

double OutputQueue::BusySeconds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return busySeconds_;
}

void OutputQueue::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queued_.empty() || stopping_; });
        // The queue is empty here only once stopping_ is set, so queued frames are written before
        // the thread ends.
        if (queued_.empty()) return;
        const Job job = queued_.front();
        queued_.pop_front();
        writing_ = true;
        // After a failure, later jobs skip the sink, but their slots are still freed so that a
        // waiting Write wakes and sees the failure.
        const bool failedBefore = !failure_.empty();
        lock.unlock();
        std::string error;
        const double start = SteadySeconds();
        const bool written = failedBefore || sink_->Write(job.index, slots_[job.slot], &error);
        const double seconds = SteadySeconds() - start;
        lock.lock();
        busySeconds_ += seconds;
        // Only the first failure is kept; later frames are never written, so none can replace it.
        if (!written && failure_.empty()) failure_ = error;
        writing_ = false;
        free_.push_back(job.slot);
        changed_.notify_all();
    }
}

}  // namespace ffhost
