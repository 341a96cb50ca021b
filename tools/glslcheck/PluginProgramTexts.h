// Every GL program text the plug-in compiles, as it hands it to the driver: Flow's main program
// and its lean variants, the framework's analysis, copy and blit programs, and the debris
// programs (one render program per shape and the composite).
#pragma once

#include <string>
#include <vector>

namespace orv::glslcheck {

struct ProgramText {
    std::string fileName;  // unique, ending in .vert or .frag
    std::string text;
};

std::vector<ProgramText> PluginProgramTexts();

}  // namespace orv::glslcheck
