// Crash reporting on POSIX: signal handlers on an alternate stack, so that a stack overflow in a
// plug-in is reported too.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "Arguments.h"
#include "CrashGuard.h"

namespace ffhost {
namespace {

// Set by CatchCrashes and read by the handler, which receives only the signal number.
ReportStream gStream = ReportStream::Error;
const char* gPrefix = "";
// The handlers run on this stack, since after a stack overflow the faulting thread's own stack has
// no room left for them.
alignas(16) char gAlternateStack[64 * 1024];

const char* SignalText(int signal) {
    switch (signal) {
        case SIGSEGV: return "crashed (SIGSEGV, an invalid memory access)";
        case SIGBUS: return "crashed (SIGBUS, an invalid memory access)";
        case SIGFPE: return "crashed (SIGFPE, an arithmetic fault)";
        case SIGILL: return "crashed (SIGILL, an illegal instruction)";
        case SIGABRT: return "aborted (SIGABRT)";
        default: return "crashed";
    }
}

void OnCrash(int signal) { ReportAndExit(gStream, gPrefix, SignalText(signal), kExitCrashed); }

}  // namespace

void StopProcessRaw(long id) {
    const auto pid = static_cast<pid_t>(id);
    // When the signal cannot be sent (no such process, or no permission), there is nothing to wait
    // for.
    if (kill(pid, SIGKILL) != 0) return;
    int status = 0;
    // Reaping the child shows it has really gone; a wait cut short by another signal is retried.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

void WriteRaw(ReportStream stream, const char* text, std::size_t length) {
    const int fd = stream == ReportStream::Output ? STDOUT_FILENO : STDERR_FILENO;
    while (length > 0) {
        const ssize_t written = write(fd, text, length);
        // A partial write carries on from where it stopped; an error or a zero-byte write gives
        // up.
        if (written <= 0) return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void CatchCrashes(ReportStream stream, const char* prefix) {
    gStream = stream;
    gPrefix = prefix;
    stack_t stack{};
    stack.ss_sp = gAlternateStack;
    stack.ss_size = sizeof gAlternateStack;
    // The alternate stack is registered for the calling thread only.
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnCrash;
    // SA_RESETHAND puts the default action back as the handler starts, so a second fault during
    // the report ends the process instead of re-entering it.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(signal, &action, nullptr);
}

}  // namespace ffhost
