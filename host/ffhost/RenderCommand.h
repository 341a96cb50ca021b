// `ffhost render`: runs frames of an input through a plug-in and writes what it draws.
#pragma once

#include <cstdio>

#include "Arguments.h"
#include "PluginInstance.h"

namespace ffhost {

// Host time of a frame and the tempo that goes with it: time = frame ÷ fps, 4 beats per bar.
host::FrameTiming TimingOfFrame(int frame, double fps, double bpm);

// Returns the exit code. Results go to `out`, progress and errors to `err`.
int RunRender(const Command& command, std::FILE* out, std::FILE* err);

}  // namespace ffhost
