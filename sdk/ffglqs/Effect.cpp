/*
 * Declares the effect vertex text, which passes the position through and scales vUV by maxUV, and
 * a constructor that sets the input counts and selects that text.
 */
#include "ffglqs/Effect.h"

namespace ffglqs {

const char* const kEffectVertexShader =
    "#version 410 core\n"
    "uniform vec2 maxUV;\n"
    "layout(location = 0) in vec4 vPosition;\n"
    "layout(location = 1) in vec2 vUV;\n"
    "out vec2 i_uv;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = vPosition;\n"
    "    i_uv = vUV * maxUV;\n"
    "}\n";

Effect::Effect() {
    SetInputCounts(1, 1);
    SetVertexShader(kEffectVertexShader);
}

}  // namespace ffglqs
