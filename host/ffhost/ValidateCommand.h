// `ffhost validate`: loads any FFGL 2 plug-in and checks, one by one, that it behaves as hosts
// expect; reports PASS, WARN or FAIL with the evidence. Each check runs in a child process of
// ffhost itself, so that a plug-in that crashes, aborts or hangs fails that check alone.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Arguments.h"

namespace ffhost {

// The hidden first argument that makes ffhost run one check as a child of `ffhost validate`.
constexpr const char* kCheckProcessArgument = "--validate-check";

// Returns 0 when no check failed (under --strict, none warned either), 1 when one did or the
// plug-in could not be loaded, 2 for a check name that is none. The report goes to `out` (each
// check as it completes, or one JSON object at the end), problems to `err`.
int RunValidate(const Command& command, std::FILE* out, std::FILE* err);

// The child's side: `args` are what follows kCheckProcessArgument (check id, timeout in
// seconds, host time unit, seed, frame budget in ms, "changes" or "steady", the first parameter
// to look at, plug-in path). Writes the check's
// result as protocol lines on standard output.
int RunCheckProcess(const std::vector<std::string>& args);

}  // namespace ffhost
