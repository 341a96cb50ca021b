// Crash reporting on Windows: an unhandled-exception filter for faults and a SIGABRT handler
// for abort(), with the C runtime's abort dialog switched off.
#include <windows.h>

#include <csignal>
#include <cstdlib>

#include "Arguments.h"
#include "CrashGuard.h"

namespace ffhost {
namespace {

ReportStream gStream = ReportStream::Error;
const char* gPrefix = "";

const char* ExceptionText(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION: return "crashed (an access violation)";
        case EXCEPTION_STACK_OVERFLOW: return "crashed (a stack overflow)";
        case EXCEPTION_ILLEGAL_INSTRUCTION: return "crashed (an illegal instruction)";
        case EXCEPTION_INT_DIVIDE_BY_ZERO: return "crashed (an integer division by zero)";
        default: return "crashed (an unhandled exception)";
    }
}

LONG WINAPI OnException(EXCEPTION_POINTERS* exception) {
    ReportAndExit(gStream, gPrefix, ExceptionText(exception->ExceptionRecord->ExceptionCode), kExitCrashed);
}

void OnAbort(int) { ReportAndExit(gStream, gPrefix, "aborted", kExitCrashed); }

}  // namespace

void StopProcessRaw(long id) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (!process) return;
    if (TerminateProcess(process, 1)) WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
}

void WriteRaw(ReportStream stream, const char* text, std::size_t length) {
    const HANDLE handle = GetStdHandle(stream == ReportStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD written = 0;
    if (handle && handle != INVALID_HANDLE_VALUE)
        WriteFile(handle, text, static_cast<DWORD>(length), &written, nullptr);
}

void CatchCrashes(ReportStream stream, const char* prefix) {
    gStream = stream;
    gPrefix = prefix;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(OnException);
    // The handler ends the process itself, so the runtime's abort message never comes.
    std::signal(SIGABRT, OnAbort);
}

}  // namespace ffhost
