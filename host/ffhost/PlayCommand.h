// `ffhost play`: a live window showing a plug-in's output, with its parameters at hand, that
// loads the plug-in again whenever its library is rebuilt.
#pragma once

#include <cstdio>

#include "Arguments.h"

namespace ffhost {

// Returns the exit code. Messages go to `err`, the closing summary to `out`.
int RunPlay(const Command& command, std::FILE* out, std::FILE* err);

}  // namespace ffhost
