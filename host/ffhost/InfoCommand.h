// `ffhost info`: a plug-in's identity and parameters.
#pragma once

#include <cstdio>

#include "Arguments.h"

namespace ffhost {

// Returns the exit code. The description goes to `out`, problems to `err`.
int RunInfo(const Command& command, std::FILE* out, std::FILE* err);

}  // namespace ffhost
