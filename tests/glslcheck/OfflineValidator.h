// The reference GLSL front end (glslangValidator) run on one text: no GL context, no driver. The
// text is kept under the build tree, so a failing one can be read.
#pragma once

#include <string>

namespace orvtest {

struct Validation {
    bool valid = false;
    std::string log;
};

// stage: "vert" or "frag". The validator honours the text's own version line.
Validation ValidateOffline(const std::string& text, const std::string& fileName, const char* stage);

}  // namespace orvtest
