/*
 * Wraps Win32 and C runtime calls for the host: console queries, Ctrl-C capture, environment
 * changes, CPU time, program lookup, and child processes joined by one anonymous pipe.
 * ChildProcess::Start hands back an object whose Impl holds the process handle and the parent's
 * pipe end. After that, Write or Read moves bytes through the pipe, and Finish closes the pipe end
 * before it waits for the exit code. Kill only terminates the process, so Finish must still follow
 * to wait and close the handles.
 */
#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "System.h"
#include "WideText.h"
#include "WindowsError.h"

namespace ffhost {
namespace {

// One argument quoted the way the C runtime splits a command line back into argv.
std::wstring Quoted(const std::wstring& arg) {
    // An empty argument still gets quoted, because otherwise it would vanish from the split
    // command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes only escape when a quote follows. For a\"b the one backslash becomes 1*2+1=3
        // before the quote, giving "a\\\"b".
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

}  // namespace

struct ChildProcess::Impl {
    HANDLE process = nullptr;
    HANDLE pipe = nullptr;
    DWORD processId = 0;
    // Stays -1 until Finish, and also after a failed wait.
    int exitCode = -1;
    // Guards Finish, Stop, Kill and Interrupt against a process whose handles are already closed.
    bool finished = false;
};

bool IsTerminal(std::FILE* stream) { return stream && _isatty(_fileno(stream)) != 0; }

int TerminalColumns(std::FILE* stream) {
    if (!IsTerminal(stream)) return 0;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (!GetConsoleScreenBufferInfo(handle, &info)) return 0;
    // Measures the visible window, not the buffer. Left 0 and Right 119 give 120 columns.
    return info.srWindow.Right - info.srWindow.Left + 1;
}

namespace {

// Written by the console handler, which Windows runs on its own thread, so it is read and written
// with interlocked calls.
volatile LONG gInterrupted = 0;

BOOL WINAPI OnConsoleControl(DWORD event) {
    // Returning FALSE for close or logoff events lets the next handler, or the default, end the
    // process.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    InterlockedExchange(&gInterrupted, 1);
    return TRUE;
}

}  // namespace

void CatchInterrupt() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

// A compare-exchange of 0 with 0 reads the flag atomically without changing it. Once set, the flag
// is never cleared.
bool InterruptRequested() { return InterlockedCompareExchange(&gInterrupted, 0, 0) != 0; }

bool SetEnvironment(const std::string& name, const std::string& value) {
    // Both the C runtime's copy (getenv) and the process block (GetEnvironmentVariable).
    return _putenv_s(name.c_str(), value.c_str()) == 0 &&
           SetEnvironmentVariableW(platform::WideFromText(name).c_str(),
                                   platform::WideFromText(value).c_str());
}

bool UnsetEnvironment(const std::string& name) {
    // An empty value removes the variable from the C runtime's copy.
    return _putenv_s(name.c_str(), "") == 0 &&
           SetEnvironmentVariableW(platform::WideFromText(name).c_str(), nullptr);
}

double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    // FILETIME counts 100-nanosecond ticks. A total of 25,000,000 ticks gives 2.5 s.
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
    auto ticks = [](const FILETIME& t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime);
    };
    return (ticks(kernel) + ticks(user)) / 1e7;  // 100-nanosecond ticks
}

std::string FindProgram(const std::string& name) {
    if (name.empty()) return {};
    wchar_t found[MAX_PATH];
    const DWORD length =
        SearchPathW(nullptr, platform::WideFromText(name).c_str(), L".exe", MAX_PATH, found, nullptr);
    // SearchPathW returns the needed size when the buffer is too small, so a length of MAX_PATH or
    // more yields an empty string.
    return length > 0 && length < MAX_PATH ? platform::Utf8FromWide(found) : std::string();
}

std::string OwnExecutablePath() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A truncated path comes back as exactly MAX_PATH, so it is rejected as well.
    return length > 0 && length < MAX_PATH ? platform::Utf8FromWide(path) : std::string();
}

StandardOutputToError::StandardOutputToError() {
    // Flushes first so text already buffered for stdout goes to its old target before the
    // descriptor is redirected.
    std::fflush(stdout);
    saved_ = _dup(_fileno(stdout));
    if (saved_ >= 0) _dup2(_fileno(stderr), _fileno(stdout));
}

StandardOutputToError::~StandardOutputToError() {
    std::fflush(stdout);
    // A failed _dup leaves saved_ negative, and then stdout was never redirected.
    if (saved_ < 0) return;
    _dup2(saved_, _fileno(stdout));
    _close(saved_);
}

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv, Direction direction,
                                                  std::string* error, const std::string& errorFile) {
    if (argv.empty()) {
        *error = "no program to start";
        return nullptr;
    }
    const std::string program = FindProgram(argv[0]);
    if (program.empty()) {
        *error = argv[0] + " was not found on the PATH";
        return nullptr;
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        *error = "cannot make a pipe: " + platform::LastErrorText();
        return nullptr;
    }
    const bool toChild = direction == Direction::ToChild;
    HANDLE ours = toChild ? writeEnd : readEnd;
    HANDLE theirs = toChild ? readEnd : writeEnd;
    // Otherwise the child would inherit our end too, and the pipe would never report end-of-file
    // to a reader.
    SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);

    HANDLE errors = INVALID_HANDLE_VALUE;
    // With FromChildWithErrors, stderr already goes into the pipe, so errorFile is ignored. If the
    // file can't be created, the child uses our stderr.
    if (direction != Direction::FromChildWithErrors && !errorFile.empty()) {
        errors = CreateFileW(platform::WideFromText(errorFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                             &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = toChild ? theirs : GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = toChild ? GetStdHandle(STD_OUTPUT_HANDLE) : theirs;
    startup.hStdError = direction == Direction::FromChildWithErrors ? theirs
                        : errors != INVALID_HANDLE_VALUE            ? errors
                                                                    : GetStdHandle(STD_ERROR_HANDLE);
    // The program's full path is quoted too, because CreateProcessW needs a writable command line
    // whose first word is the program.
    std::wstring commandLine = Quoted(platform::WideFromText(program));
    for (std::size_t i = 1; i < argv.size(); ++i)
        commandLine += L" " + Quoted(platform::WideFromText(argv[i]));
    PROCESS_INFORMATION info{};
    // A group of its own keeps the console's Ctrl-C away from the child; ffhost ends it.
    const BOOL started =
        CreateProcessW(platform::WideFromText(program).c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                       CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &info);
    // Only the child holds this end now. When the child exits, our Read sees end-of-file, or our
    // Write fails.
    CloseHandle(theirs);
    if (errors != INVALID_HANDLE_VALUE) CloseHandle(errors);
    if (!started) {
        CloseHandle(ours);
        *error = "cannot start " + program + ": " + platform::LastErrorText();
        return nullptr;
    }
    CloseHandle(info.hThread);
    auto impl = std::make_unique<Impl>();
    impl->process = info.hProcess;
    impl->processId = info.dwProcessId;
    impl->pipe = ours;
    return std::make_unique<ChildProcess>(std::move(impl));
}

ChildProcess::ChildProcess(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ChildProcess::~ChildProcess() { Finish(); }

bool ChildProcess::Write(const void* data, std::size_t bytes) {
    const char* at = static_cast<const char*>(data);
    while (bytes > 0 && impl_->pipe) {
        DWORD written = 0;
        // Caps each call at 2^30 bytes, which fits a DWORD. A write that fails or writes nothing
        // returns false, and so does any call after Finish.
        const DWORD chunk = static_cast<DWORD>(bytes < (1u << 30) ? bytes : (1u << 30));
        if (!WriteFile(impl_->pipe, at, chunk, &written, nullptr) || written == 0) return false;
        at += written;
        bytes -= written;
    }
    return bytes == 0;
}

std::size_t ChildProcess::Read(void* data, std::size_t bytes) {
    char* at = static_cast<char*>(data);
    std::size_t total = 0;
    while (total < bytes && impl_->pipe) {
        DWORD got = 0;
        const std::size_t want = bytes - total;
        const DWORD chunk = static_cast<DWORD>(want < (1u << 30) ? want : (1u << 30));
        // A return short of `bytes` means end-of-file or an error. 0 means nothing more will come.
        if (!ReadFile(impl_->pipe, at + total, chunk, &got, nullptr) || got == 0) break;
        total += got;
    }
    return total;
}

int ChildProcess::Finish() {
    if (impl_->finished) return impl_->exitCode;
    impl_->finished = true;
    // Closing first lets a child that reads its stdin see end-of-file and exit. Otherwise the
    // infinite wait could hang.
    if (impl_->pipe) CloseHandle(impl_->pipe);
    impl_->pipe = nullptr;
    DWORD code = 0;
    const bool exited = WaitForSingleObject(impl_->process, INFINITE) == WAIT_OBJECT_0 &&
                        GetExitCodeProcess(impl_->process, &code);
    CloseHandle(impl_->process);
    impl_->exitCode = exited ? static_cast<int>(code) : -1;
    return impl_->exitCode;
}

void ChildProcess::Stop() {
    if (!impl_->finished) TerminateProcess(impl_->process, 1);
    Finish();
}

void ChildProcess::Kill() {
    // Neither waits nor closes anything, so it can be called from another thread while Read
    // blocks. Finish still does the cleanup.
    if (!impl_->finished) TerminateProcess(impl_->process, 1);
}

long ChildProcess::Id() const { return static_cast<long>(impl_->processId); }

bool ChildProcess::Interrupt() {
    // CREATE_NEW_PROCESS_GROUP makes the child's id its group id. Such groups ignore Ctrl-C, so
    // Ctrl-Break is sent instead.
    return !impl_->finished && GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, impl_->processId);
}

}  // namespace ffhost
