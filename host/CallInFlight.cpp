#include "CallInFlight.h"

#include <atomic>

namespace host {
namespace {

// Lock-free atomics, so that a signal handler on the calling thread reads whole values.
std::atomic<bool> gActive{false};
std::atomic<FFUInt32> gCode{0};
std::atomic<std::int64_t> gFrame{-1};

static_assert(std::atomic<FFUInt32>::is_always_lock_free && std::atomic<std::int64_t>::is_always_lock_free,
              "read from signal handlers");

}  // namespace

CallInFlight CurrentCall() { return {gActive.load(), gCode.load(), gFrame.load()}; }

void BeginCall(FFUInt32 code) {
    gCode.store(code);
    gActive.store(true);
}

void EndCall() { gActive.store(false); }

void SetFrameInFlight(std::int64_t frame) { gFrame.store(frame); }

}  // namespace host
