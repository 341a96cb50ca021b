// The reference GLSL front end (glslangValidator) run on one text: no GL context, no driver. The
// text is written to a file first, so a failing one can be read.
#pragma once

#include <filesystem>
#include <string>

namespace orv::glslcheck {

struct Validation {
    bool valid = false;
    std::string log;
};

// stage: "vert" or "frag". The validator honours the text's own version line.
Validation Validate(const std::string& validator, const std::filesystem::path& file, const std::string& text,
                    const char* stage);

}  // namespace orv::glslcheck
