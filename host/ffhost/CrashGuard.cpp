/*
 * Holds what a crash handler or the watchdog needs at exit: up to four files to delete, each
 * optionally with a writer process to stop, and a short detail text, all in fixed static storage.
 * ReportAndExit builds one line from a prefix, what happened, the plug-in call in flight and the
 * detail. It writes that line, removes the registered files and ends the process with _Exit, which
 * runs no destructors or atexit handlers. StartWatchdog starts a detached thread that calls
 * ReportAndExit after a delay.
 */
#include "CrashGuard.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Arguments.h"
#include "CallInFlight.h"
#include "FFGLValues.h"

namespace ffhost {
namespace {

// Places for the files a crash removes, filled and read without locks: the crash can come on any
// thread at any moment.
struct CrashCleanup {
    // `claimed` reserves the slot for one registrant. `ready` is stored with release only after
    // the path and writer are written, so a reader that acquires it as true sees the whole path.
    std::atomic<bool> claimed{false};
    std::atomic<bool> ready{false};
    long writerId = 0;
    char path[4096] = {};
};
// With all four slots taken, RemoveIfCrashing returns false.
CrashCleanup gCleanup[4];

void RemoveRegisteredFiles() {
    for (CrashCleanup& slot : gCleanup) {
        if (!slot.ready.load(std::memory_order_acquire)) continue;
        // A writerId of 0 means there is no process to stop; otherwise the writer is stopped
        // before its file is removed.
        if (slot.writerId != 0) StopProcessRaw(slot.writerId);
        std::remove(slot.path);
    }
}

// Written before the call it describes and read only by the crash handler or the watchdog.
char gDetail[256];
std::atomic<bool> gHasDetail{false};

}  // namespace

bool RemoveIfCrashing(const std::string& path, long writerId) {
    for (CrashCleanup& slot : gCleanup) {
        bool expected = false;
        // Skips a path that does not fit with its terminator. The compare-exchange ensures two
        // threads never claim the same slot.
        if (path.size() >= sizeof slot.path || !slot.claimed.compare_exchange_strong(expected, true))
            continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.writerId = writerId;
        slot.ready.store(true, std::memory_order_release);
        return true;
    }
    return false;
}

void StopRemovingIfCrashing(const std::string& path) {
    for (CrashCleanup& slot : gCleanup) {
        // Clears every ready slot that holds this path. `ready` is dropped before `claimed`, so a
        // crash in between skips the slot, and afterwards the slot can be claimed again.
        if (!slot.ready.load(std::memory_order_acquire) || path != slot.path) continue;
        slot.ready.store(false, std::memory_order_release);
        slot.claimed.store(false, std::memory_order_release);
    }
}

void SetCrashDetail(const std::string& detail) {
    // The flag is down while the buffer is rewritten, and it is raised again only for non-empty
    // text, so an empty detail reads as no detail.
    gHasDetail.store(false);
    AppendText(gDetail, sizeof gDetail, 0, detail.c_str());
    gHasDetail.store(!detail.empty());
}

// Copies until the buffer holds capacity - 1 characters, terminates it whenever capacity is
// non-zero, and returns the new length. Example: capacity 8, length 5 and "abcdef" copy "ab" and
// return 7. Null text appends nothing.
std::size_t AppendText(char* buffer, std::size_t capacity, std::size_t length, const char* text) {
    while (text && *text && length + 1 < capacity) buffer[length++] = *text++;
    if (capacity > 0) buffer[length < capacity ? length : capacity - 1] = '\0';
    return length;
}

std::size_t DescribeCallInFlight(char* buffer, std::size_t capacity) {
    const host::CallInFlight call = host::CurrentCall();
    if (!call.active)
        return AppendText(buffer, capacity, 0, "no plug-in call (ffhost itself, or a thread of the plug-in)");
    std::size_t length = AppendText(buffer, capacity, 0, host::FunctionCodeName(call.code));
    // A negative frame means the call has no frame number, so only the function name is written.
    if (call.frame < 0) return length;
    char digits[24];
    std::size_t count = 0;
    // Collects the decimal digits least significant first and then reverses them, e.g. 305 is
    // collected as "503" and written as "305". The `count == 0` test makes frame 0 print "0".
    for (std::int64_t frame = call.frame; count == 0 || frame > 0; frame /= 10)
        digits[count++] = static_cast<char>('0' + frame % 10);
    char number[24];
    for (std::size_t i = 0; i < count; ++i) number[i] = digits[count - 1 - i];
    number[count] = '\0';
    length = AppendText(buffer, capacity, length, ", frame ");
    return AppendText(buffer, capacity, length, number);
}

void ReportAndExit(ReportStream stream, const char* prefix, const char* what, int exitCode) {
    char line[512];
    std::size_t length = AppendText(line, sizeof line, 0, prefix);
    length = AppendText(line, sizeof line, length, what);
    // Between plug-in calls the detail alone says what was going on.
    if (host::CurrentCall().active || !gHasDetail.load()) {
        length = AppendText(line, sizeof line, length, " during ");
        // DescribeCallInFlight writes at the current end and returns the length of its own text,
        // which is why it is added with +=.
        length += DescribeCallInFlight(line + length, sizeof line - length);
    }
    if (gHasDetail.load()) {
        length = AppendText(line, sizeof line, length, ", ");
        length = AppendText(line, sizeof line, length, gDetail);
    }
    length = AppendText(line, sizeof line, length, "\n");
    WriteRaw(stream, line, length);
    RemoveRegisteredFiles();
    // _Exit ends the process at once, with no destructors, atexit handlers or stream flushing, so
    // the report goes through WriteRaw beforehand.
    std::_Exit(exitCode);
}

void StartWatchdog(double seconds, ReportStream stream, const char* prefix) {
    // The seconds are truncated for the message, e.g. 2.9 reads "hung for 2 s".
    const std::string what = "hung for " + std::to_string(static_cast<long long>(seconds)) + " s";
    // The thread is detached and never cancelled, so it ends the process after `seconds` unless
    // the process has exited first. It copies `what`, but `prefix` is a pointer and must outlive
    // it.
    std::thread([seconds, stream, prefix, what] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        ReportAndExit(stream, prefix, what.c_str(), kExitHung);
    }).detach();
}

}  // namespace ffhost
