// The framework's own GL programs of one instance. The analysis programs and the memory-pass
// programs are compiled at GL initialisation; reveal history and blit on first need.
#pragma once

#include "ffglex/FFGLShader.h"

namespace orv::fx {

struct FrameworkPrograms {
    ffglex::FFGLShader mask;
    ffglex::FFGLShader blur;
    ffglex::FFGLShader motion;
    ffglex::FFGLShader state;
    ffglex::FFGLShader pre;
    ffglex::FFGLShader copy;
    ffglex::FFGLShader physics;
    ffglex::FFGLShader inputStabiliser;
    ffglex::FFGLShader fieldStabiliser;
    ffglex::FFGLShader inertia;
    ffglex::FFGLShader reveal;
    ffglex::FFGLShader blit;

    void ReleaseAll() {
        for (ffglex::FFGLShader* program : {&mask, &blur, &motion, &state, &pre, &copy, &physics,
                                            &inputStabiliser, &fieldStabiliser, &inertia, &reveal, &blit}) {
            program->FreeGLResources();
        }
    }
};

}  // namespace orv::fx
