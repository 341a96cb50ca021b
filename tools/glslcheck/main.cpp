// Build step: checks every program text the plug-in compiles with glslangValidator, so that a
// broken line in any shader stops the build with its file and line instead of failing in a host.
//   orv_glsl_build_check <glslangValidator> <folder for the texts>
#include <cstdio>
#include <filesystem>
#include <string>

#include "GlslValidator.h"
#include "PluginProgramTexts.h"
#include "ShaderParts.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: orv_glsl_build_check GLSLANG_VALIDATOR TEXT_FOLDER\n");
        return 2;
    }
    const std::string validator = argv[1];
    const std::filesystem::path folder = argv[2];
    int failed = 0;
    for (const orv::glslcheck::ProgramText& program : orv::glslcheck::PluginProgramTexts()) {
        const std::filesystem::path file = folder / program.fileName;
        const char* stage = file.extension() == ".vert" ? "vert" : "frag";
        const orv::glslcheck::Validation result =
            orv::glslcheck::Validate(validator, file, program.text, stage);
        if (result.valid) continue;
        ++failed;
        std::fprintf(stderr, "GLSL error in the program %s (whole text: %s):\n%s\n", program.fileName.c_str(),
                     file.string().c_str(), NameShaderParts(result.log, program.text).c_str());
    }
    if (failed > 0) std::fprintf(stderr, "%d GLSL program(s) of the plug-in do not compile\n", failed);
    return failed == 0 ? 0 : 1;
}
