// Everything one frame of the pipeline reads and writes, handed over by FXBase::Render: the
// effect's configuration and programs, the state kept from frame to frame, the host's quad,
// main program, time and sizes, the effect's hooks, and the frame's performance log.
#pragma once

#include "EffectConfig.h"
#include "FFGLTypes.h"
#include "FrameHooks.h"
#include "FrameParams.h"
#include "FrameworkPrograms.h"
#include "PerfLog.h"
#include "PipelineState.h"
#include "ffglex/FFGLScreenQuad.h"
#include "ffglex/FFGLShader.h"
#include "ffglqs/HostTime.h"

namespace orv::fx {

struct FrameContext {
    const EffectConfig& config;
    FrameworkPrograms& programs;
    PipelineState& state;
    const ffglex::FFGLScreenQuad& quad;
    ffglex::FFGLShader& mainProgram;  // in use, with the host's uniforms already sent
    FrameHooks& hooks;
    PerfLog& perfLog;
    FrameParams params;
    FFGLViewportStruct hostSize;   // the size the host last gave at instantiation or resize
    ffglqs::HostSeconds hostTime;  // in seconds, whether the host counts seconds or milliseconds
    float barPhase;
};

}  // namespace orv::fx
