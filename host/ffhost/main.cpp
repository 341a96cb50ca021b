/*
 * Entry point of the command-line tool. A leading check-process argument hands the remaining
 * arguments to RunCheckProcess ahead of parsing and crash catching; otherwise the arguments become
 * a Command, crashes are caught for every command but validate, and Run dispatches on the
 * command's kind. The exit code then passes through CheckStandardOutput, so a failed write to
 * standard output still fails the run, and memory exhaustion during the run ends with a hint
 * instead of a crash.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Arguments.h"
#include "BenchCommand.h"
#include "CrashGuard.h"
#include "HelpText.h"
#include "InfoCommand.h"
#if defined(FFHOST_HAS_PLAY)
#include "PlayCommand.h"
#endif
#include "RenderCommand.h"
#include "ValidateCommand.h"

namespace {

int Run(const ffhost::Command& command) {
    switch (command.kind) {
        case ffhost::CommandKind::Help:
            std::fputs(ffhost::HelpText(command.helpTopic).c_str(), stdout);
            return ffhost::kExitSuccess;
        case ffhost::CommandKind::Version:
            std::printf("ffhost %s\n", FFHOST_VERSION);
            return ffhost::kExitSuccess;
        case ffhost::CommandKind::Info: return ffhost::RunInfo(command, stdout, stderr);
        case ffhost::CommandKind::Render: return ffhost::RunRender(command, stdout, stderr);
        case ffhost::CommandKind::Bench: return ffhost::RunBench(command, stdout, stderr);
        case ffhost::CommandKind::Validate: return ffhost::RunValidate(command, stdout, stderr);
        case ffhost::CommandKind::Play:
#if defined(FFHOST_HAS_PLAY)
            return ffhost::RunPlay(command, stdout, stderr);
#else
            std::fprintf(stderr,
                         "ffhost: this ffhost was built without play: it needs GLFW and Dear ImGui "
                         "(Debian: libglfw3-dev libimgui-dev, installed by scripts/bootstrap.sh)\n");
            return ffhost::kExitFailure;
#endif
    }
    // Reached when the kind matches none of the cases above.
    return ffhost::kExitFailure;
}

// Reports, JSON included, go to the standard output: a full disk behind a redirection fails the
// run as any other write does.
int CheckStandardOutput(int code) {
    // Cleared first so that an errno left over from earlier calls is not reported as the cause; a
    // failure that sets none gets the generic text.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
    std::fprintf(stderr, "ffhost: cannot write the standard output: %s\n",
                 errno ? std::strerror(errno) : "a write failed");
    // A failing code from the command is kept as it is; only success turns into failure.
    return code == ffhost::kExitSuccess ? ffhost::kExitFailure : code;
}

}  // namespace

int main(int argc, char** argv) {
    // argv[0], the program's own name, is left out.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == ffhost::kCheckProcessArgument)
        return ffhost::RunCheckProcess({args.begin() + 1, args.end()});
    ffhost::Command command;
    std::string error;
    if (!ffhost::ParseArguments(args, &command, &error)) {
        std::fprintf(stderr, "ffhost: %s\n", error.c_str());
        // Bad arguments get the usage exit code, apart from the failure of a command that ran.
        return ffhost::kExitUsage;
    }
    // validate runs the plug-in in child processes that report their own crashes.
    if (command.kind != ffhost::CommandKind::Validate)
        ffhost::CatchCrashes(ffhost::ReportStream::Error, "ffhost: ");
    // Frames are held in memory whole; a size the machine cannot hold ends here, with a message.
    try {
        return CheckStandardOutput(Run(command));
    } catch (const std::bad_alloc&) {
        // Whatever was already written goes out ahead of the message.
        std::fflush(stdout);
        std::fprintf(stderr, "ffhost: out of memory: try a smaller --size or fewer --sheet-tiles\n");
        return ffhost::kExitFailure;
    }
}
