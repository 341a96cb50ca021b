// The framework's own GL programs of one instance. The analysis programs and the memory-pass
// programs are compiled at GL initialisation; reveal history, blit, person-block marking and the
// input stabiliser that resamples on first need.
#pragma once

#include <string>
#include <string_view>

#include "ffglex/FFGLShader.h"

namespace orv::fx {

struct FrameworkPrograms {
    ffglex::FFGLShader mask;
    ffglex::FFGLShader blur;
    ffglex::FFGLShader motion;
    ffglex::FFGLShader state;
    ffglex::FFGLShader pre;
    ffglex::FFGLShader copy;
    ffglex::FFGLShader physicsGradient;
    ffglex::FFGLShader physics;
    ffglex::FFGLShader inputStabiliser;
    ffglex::FFGLShader resamplingStabiliser;
    ffglex::FFGLShader fieldStabiliser;
    ffglex::FFGLShader inertia;
    ffglex::FFGLShader reveal;
    ffglex::FFGLShader blit;
    ffglex::FFGLShader personBlocks;
    // A failed first-need compile is not tried again until the programs are released.
    bool revealFailed = false;
    bool blitFailed = false;
    bool personBlocksFailed = false;
    bool resamplingStabiliserFailed = false;

    // True when the reveal history program is usable, compiling it on first need.
    bool RevealReady();
    // True when the blit program is usable, compiling it on first need.
    bool BlitReady();
    // True when the person-block marking program is usable, compiling it on first need.
    bool PersonBlocksReady();
    // True when the input stabiliser for a copy smaller than the picture is usable, compiling it on
    // first need.
    bool ResamplingStabiliserReady();
    void ReleaseAll();
};

// The input stabiliser's text for a copy smaller than the picture.
std::string ResamplingStabiliserText();

}  // namespace orv::fx
