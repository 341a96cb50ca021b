// orv_soak [--frames N] [--size-every N] [--instance-every N] [--seed S] [--plugin PATH]: the long
// run of the plug-in; exit code 0 when every check held.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SoakRun.h"

int main(int argc, char** argv) {
    orv::soak::SoakOptions options;
    options.pluginPath = ORV_PLUGIN_PATH;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Every option takes a value, so a lone last word, even an unknown one, is reported as
        // needing a value before the usage text is reached.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "orv_soak: %s needs a value\n", option.c_str());
            return 2;
        }
        const char* value = argv[++i];
        if (option == "--frames") {
            // Text that is not a number parses as 0, which the check below refuses; a seed of 0 is
            // accepted.
            options.frames = std::strtol(value, nullptr, 10);
        } else if (option == "--size-every") {
            options.sizePeriod = std::strtol(value, nullptr, 10);
        } else if (option == "--instance-every") {
            options.instancePeriod = std::strtol(value, nullptr, 10);
        } else if (option == "--seed") {
            options.seed = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
        } else if (option == "--plugin") {
            options.pluginPath = value;
        } else {
            std::fprintf(stderr,
                         "usage: orv_soak [--frames N] [--size-every N] [--instance-every N] [--seed S] "
                         "[--plugin PATH]\n");
            return 2;
        }
    }
    // A zero period would make the frame loop take a remainder by zero.
    if (options.frames < 1 || options.sizePeriod < 1 || options.instancePeriod < 1) {
        std::fprintf(stderr, "orv_soak: --frames, --size-every and --instance-every must be at least 1\n");
        return 2;
    }
    // Exit 1 means the soak failed and 2 a bad command line.
    return orv::soak::RunSoak(options) ? 0 : 1;
}
