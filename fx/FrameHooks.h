// What the frame pipeline calls back into the effect for: the effect's own hooks around the main
// pass, and the host's uniforms for the programs an effect compiles from its own text.
#pragma once

#include <GL/glew.h>

#include "ffglex/FFGLShader.h"

namespace orv::fx {

class FrameHooks {
public:
    virtual void OnMainPassBegin() = 0;
    virtual void OnBeforeMainDraw() = 0;
    virtual void OnAfterMainDraw() = 0;
    // The default uniforms and one uniform per parameter, as the main program receives them.
    virtual void SendHostUniforms(ffglex::FFGLShader& program) = 0;

protected:
    ~FrameHooks() = default;
};

}  // namespace orv::fx
