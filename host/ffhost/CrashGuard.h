// What ffhost says when a plug-in crashes or never returns: one line naming the FFGL call that was
// running (and the frame), then a distinct exit code, instead of a bare "Segmentation fault".
#pragma once

#include <cstddef>
#include <string>

namespace ffhost {

enum class ReportStream { Error, Output };

// From now on a fault, an abort or an illegal instruction ends the process with kExitCrashed
// after writing `prefix` and "crashed (SIGSEGV, ...) during code 17 (process OpenGL), frame 3" as
// one line.
// `prefix` must stay alive for the life of the process.
void CatchCrashes(ReportStream stream, const char* prefix);

// After `seconds`, ends the process with kExitHung after writing `prefix` and "hung for 30 s
// during code 17 (process OpenGL), frame 3" as one line. Used where a plug-in call may never return.
void StartWatchdog(double seconds, ReportStream stream, const char* prefix);

// What the caller is doing, said after the call in a crash or hang line: "code 8 (set parameter),
// parameter 0 'Gain' set to NaN", or in its place between calls: "crashed (SIGBUS, ...), while
// loading the library". An empty text clears it. Not for use from two threads at once.
void SetCrashDetail(const std::string& detail);

// "code 17 (process OpenGL), frame 3", or "no plug-in call" between calls, into `buffer` with a
// terminating zero; returns its length. Safe in a signal handler.
std::size_t DescribeCallInFlight(char* buffer, std::size_t capacity);

// Appends `text` at `length` within `capacity` (keeping room for a zero); safe in a signal handler.
std::size_t AppendText(char* buffer, std::size_t capacity, std::size_t length, const char* text);

// Ends the process of that number and waits until it has gone; safe in a signal handler.
void StopProcessRaw(long id);

// Writes bytes straight to the stream's file descriptor; safe in a signal handler.
void WriteRaw(ReportStream stream, const char* text, std::size_t length);

// While registered, `path` (the temporary file of an output not yet complete) is removed when a
// crash or a hang ends the process, which then leaves nothing of its own; `writer`, the child
// writing it, is stopped first so that it cannot make the file afresh. A few at once; false when
// no place is free or the path is too long, and then the file may stay.
bool RemoveIfCrashing(const std::string& path, long writerId = 0);
void StopRemovingIfCrashing(const std::string& path);

// Writes `prefix` + `what` + " during " + the call in flight + a newline, then ends the process.
[[noreturn]] void ReportAndExit(ReportStream stream, const char* prefix, const char* what, int exitCode);

}  // namespace ffhost
