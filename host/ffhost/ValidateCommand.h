// `ffhost validate`: loads any FFGL 2 plug-in and checks, one by one, that it behaves as hosts
// expect; reports PASS, WARN or FAIL with the evidence.
#pragma once

#include <cstdio>

#include "Arguments.h"

namespace ffhost {

// Returns 0 when no check failed, 1 when one did or the plug-in could not be loaded. The report
// goes to `out` (each check as it completes, or one JSON object at the end), problems to `err`.
int RunValidate(const Command& command, std::FILE* out, std::FILE* err);

}  // namespace ffhost
