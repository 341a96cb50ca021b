// The checks of `ffhost validate` on what a plug-in answers about itself and how it takes its
// input: identity and info structures, parameter metadata and display names, code 7 texts,
// values read back and values that are not numbers or out of range, event parameters and the
// options they change, unknown codes, missing instances, null inputs, and GL functions loaded by
// the plug-in itself.
#pragma once

#include <string>

#include "ValidationTarget.h"

namespace ffhost {

void CheckIdentity(const ValidationTarget& target, CheckResult* result);
void CheckParameters(const ValidationTarget& target, CheckResult* result);
void CheckDisplayNames(const ValidationTarget& target, CheckResult* result);
void CheckDisplayText(const ValidationTarget& target, CheckResult* result);
void CheckValues(const ValidationTarget& target, CheckResult* result);
void CheckEvents(const ValidationTarget& target, CheckResult* result);
void CheckBadCalls(const ValidationTarget& target, CheckResult* result);
void CheckNullInputs(const ValidationTarget& target, CheckResult* result);
// Runs where the host loaded no GL functions (target.bareContext): instantiates and releases.
void CheckGlewLoading(const ValidationTarget& target, CheckResult* result);

// A plug-in that works only where the host initialised GLEW: a warning where plug-ins share the
// host's GLEW (Linux), a failure where they cannot (Windows).
Verdict GlewFaultVerdict();
// What such a plug-in must do, with the exact glewInit results to take as success here.
std::string GlewAdvice();

}  // namespace ffhost
