// `ffhost bench`: the cost of a steady frame of one plug-in, or of two builds compared frame by
// frame in one run, next to the host's own pass-through quad.
#pragma once

#include <cstdio>

#include "Arguments.h"

namespace ffhost {

// Returns the exit code. The table or JSON goes to `out`, errors to `err`.
int RunBench(const Command& command, std::FILE* out, std::FILE* err);

}  // namespace ffhost
