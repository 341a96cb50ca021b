#include "Arguments.h"
#include "HelpText.h"
#include "InfoCommand.h"
#include "RenderCommand.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    ffhost::Command command;
    std::string error;
    if (!ffhost::ParseArguments(args, &command, &error)) {
        std::fprintf(stderr, "ffhost: %s\n", error.c_str());
        return ffhost::kExitUsage;
    }
    switch (command.kind) {
        case ffhost::CommandKind::Help:
            std::fputs(ffhost::HelpText(command.helpTopic).c_str(), stdout);
            return ffhost::kExitSuccess;
        case ffhost::CommandKind::Version:
            std::printf("ffhost %s\n", FFHOST_VERSION);
            return ffhost::kExitSuccess;
        case ffhost::CommandKind::Info:
            return ffhost::RunInfo(command, stdout, stderr);
        case ffhost::CommandKind::Render:
            return ffhost::RunRender(command, stdout, stderr);
    }
    return ffhost::kExitFailure;
}
