#include "CrashGuard.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "Arguments.h"
#include "CallInFlight.h"
#include "FFGLValues.h"

namespace ffhost {
namespace {

// Written before the call it describes and read only by the crash handler or the watchdog.
char gDetail[256];
std::atomic<bool> gHasDetail{false};

}  // namespace

void SetCrashDetail(const std::string& detail) {
    gHasDetail.store(false);
    AppendText(gDetail, sizeof gDetail, 0, detail.c_str());
    gHasDetail.store(!detail.empty());
}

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
    if (call.frame < 0) return length;
    char digits[24];
    std::size_t count = 0;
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
        length += DescribeCallInFlight(line + length, sizeof line - length);
    }
    if (gHasDetail.load()) {
        length = AppendText(line, sizeof line, length, ", ");
        length = AppendText(line, sizeof line, length, gDetail);
    }
    length = AppendText(line, sizeof line, length, "\n");
    WriteRaw(stream, line, length);
    std::_Exit(exitCode);
}

void StartWatchdog(double seconds, ReportStream stream, const char* prefix) {
    const std::string what = "hung for " + std::to_string(static_cast<long long>(seconds)) + " s";
    std::thread([seconds, stream, prefix, what] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        ReportAndExit(stream, prefix, what.c_str(), kExitHung);
    }).detach();
}

}  // namespace ffhost
