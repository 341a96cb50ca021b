// The cheapest frame a host can draw: its input texture copied onto the output framebuffer with one
// textured full-screen quad. Timing it in the same run as a plug-in shows the floor that the GL
// itself sets on this machine. A plain record: create, draw and release with the context current.
#pragma once

#include <string>

#include "InputTexture.h"
#include "OutputTarget.h"

namespace ffhost {

struct PassThrough {
    unsigned int program = 0;
    unsigned int vertexArray = 0;
    unsigned int vertexBuffer = 0;
};

bool CreatePassThrough(PassThrough* pass, std::string* error);
// Draws the input over the whole target and leaves the GL bindings as it found them.
void DrawPassThrough(const PassThrough& pass, const host::InputTexture& input,
                     const host::OutputTarget& target);
void ReleasePassThrough(PassThrough* pass);

}  // namespace ffhost
