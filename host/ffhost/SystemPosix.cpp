/*
 * Implements the system services for POSIX: terminal queries, a Ctrl-C flag, environment changes,
 * a process CPU clock, PATH lookup, stdout redirection and children started with posix_spawn over
 * one pipe. A ChildProcess holds our end of the pipe, the pid and a cached exit code. Finish
 * closes the pipe, reaps the child and caches the code, and the destructor runs it. Stop kills and
 * reaps, while Kill only kills.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "System.h"

extern char** environ;

namespace ffhost {

// fd is our end of the pipe and becomes -1 after Finish. finished makes Finish idempotent and
// stops signals to a pid that was already reaped.
struct ChildProcess::Impl {
    pid_t pid = -1;
    int fd = -1;
    int exitCode = -1;
    bool finished = false;
};

// A null stream is never a terminal.
bool IsTerminal(std::FILE* stream) { return stream && isatty(fileno(stream)) == 1; }

int TerminalColumns(std::FILE* stream) {
    if (!IsTerminal(stream)) return 0;
    winsize size{};
    // The width is 0 when the ioctl fails or the terminal reports no width.
    return ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

namespace {

// Written only by the signal handler, so it has to be a volatile sig_atomic_t.
volatile std::sig_atomic_t gInterrupted = 0;

void OnInterrupt(int) { gInterrupted = 1; }

}  // namespace

void CatchInterrupt() {
    // sa_flags stays 0, with no SA_RESTART, so blocked calls return EINTR; Read, Write and Finish
    // retry on it.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool InterruptRequested() { return gInterrupted != 0; }

bool SetEnvironment(const std::string& name, const std::string& value) {
    return setenv(name.c_str(), value.c_str(), 1) == 0;
}

bool UnsetEnvironment(const std::string& name) { return unsetenv(name.c_str()) == 0; }

double ProcessCpuSeconds() {
    timespec now{};
    // The process CPU-time clock sums every thread of the process.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string FindProgram(const std::string& name) {
    if (name.empty()) return {};
    // A name with a slash is a path, taken as given with no search.
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The loop runs while start is at most the string's size, so a trailing colon still yields a
    // final empty entry. "/a::/b" gives "/a", "." and "/b", since an empty entry means the current
    // directory.
    while (start <= dirs.size()) {
        const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = colon == start ? "." : dirs.substr(start, colon - start);
        const std::string candidate = dir + "/" + name;
        struct stat info;
        // S_ISREG rules out directories, which also pass the X_OK check.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = colon + 1;
    }
    return {};
}

std::string OwnExecutablePath() {
    char path[4096];
    // readlink does not null-terminate, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

StandardOutputToError::StandardOutputToError() {
    // Flushes first, so output buffered so far still reaches the real standard output.
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    // If dup fails, standard output is left as it is and the destructor only flushes.
    if (saved_ >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
}

StandardOutputToError::~StandardOutputToError() {
    // Output written during the redirection is flushed to standard error before the descriptor is
    // restored.
    std::fflush(stdout);
    if (saved_ < 0) return;
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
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
    // A writer whose child exits early must get an error from write(), not die of SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (pipe(fds) != 0) {
        *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return nullptr;
    }
    const bool toChild = direction == Direction::ToChild;
    // For ToChild the child reads fds[0] as stdin and we write fds[1]. Otherwise the child writes
    // fds[1] as stdout and we read fds[0].
    const int childEnd = toChild ? fds[0] : fds[1];
    const int ourEnd = toChild ? fds[1] : fds[0];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childEnd, toChild ? STDIN_FILENO : STDOUT_FILENO);
    if (direction == Direction::FromChildWithErrors) {
        // With this direction, stdout and stderr share the pipe.
        posix_spawn_file_actions_adddup2(&actions, childEnd, STDERR_FILENO);
    } else if (!errorFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    // The child closes both original pipe descriptors after the dup2 calls. If a ToChild child
    // kept the write end open, its stdin would never see end of file.
    posix_spawn_file_actions_addclose(&actions, ourEnd);
    posix_spawn_file_actions_addclose(&actions, childEnd);
    // A group of its own keeps the terminal's Ctrl-C away from the child; ffhost ends it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's own pid its group id.
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> args;
    // posix_spawn takes char*; the strings in argv outlive the call.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's end, so reading sees end of file once the child exits.
    close(childEnd);
    if (spawned != 0) {
        close(ourEnd);
        *error = "cannot start " + program + ": " + std::strerror(spawned);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->pid = pid;
    impl->fd = ourEnd;
    return std::make_unique<ChildProcess>(std::move(impl));
}

ChildProcess::ChildProcess(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ChildProcess::~ChildProcess() { Finish(); }

bool ChildProcess::Write(const void* data, std::size_t bytes) {
    const char* at = static_cast<const char*>(data);
    // After Finish, fd is -1 and a non-empty write fails. A write of zero bytes returns true.
    while (bytes > 0 && impl_->fd >= 0) {
        const ssize_t written = write(impl_->fd, at, bytes);
        if (written < 0 && errno == EINTR) continue;
        // With SIGPIPE ignored, a child that has gone shows up here as an error and the method
        // returns false.
        if (written <= 0) return false;
        at += written;
        bytes -= static_cast<std::size_t>(written);
    }
    return bytes == 0;
}

std::size_t ChildProcess::Read(void* data, std::size_t bytes) {
    char* at = static_cast<char*>(data);
    std::size_t total = 0;
    // Stops short at end of file or on an error and returns the count read so far.
    while (total < bytes && impl_->fd >= 0) {
        const ssize_t got = read(impl_->fd, at + total, bytes - total);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

int ChildProcess::Finish() {
    if (impl_->finished) return impl_->exitCode;
    impl_->finished = true;
    // Closing the pipe first lets a child reading stdin see end of file and exit, so waitpid can
    // return.
    if (impl_->fd >= 0) close(impl_->fd);
    impl_->fd = -1;
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(impl_->pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // A child ended by a signal, as after Stop's SIGKILL, yields -1.
    impl_->exitCode = waited == impl_->pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return impl_->exitCode;
}

void ChildProcess::Stop() {
    // SIGKILL cannot be caught, so the child cannot report a broken pipe.
    if (!impl_->finished) kill(impl_->pid, SIGKILL);
    Finish();
}

void ChildProcess::Kill() {
    // Neither closes the pipe nor reaps: the child's write end closes when it dies, which ends a
    // Read in another thread, and Finish or the destructor reaps it later.
    if (!impl_->finished) kill(impl_->pid, SIGKILL);
}

long ChildProcess::Id() const { return static_cast<long>(impl_->pid); }

// After Finish the pid has been reaped and no longer names the child, so the method returns false.
bool ChildProcess::Interrupt() { return !impl_->finished && kill(impl_->pid, SIGINT) == 0; }

}  // namespace ffhost
