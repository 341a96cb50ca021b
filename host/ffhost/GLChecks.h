// The checks of `ffhost validate` that run instances on the GPU: instantiation itself; the GL
// state contract around instantiate, frames, resize and de-instantiate; GL errors; two instances
// at once; frames without a usable input; the colour the plug-in draws and whether it draws the
// whole viewport; padded input textures; a sweep of sizes.
#pragma once

#include "ValidationTarget.h"

namespace ffhost {

void CheckLifecycle(const ValidationTarget& target, CheckResult* result);
void CheckGLErrors(const ValidationTarget& target, CheckResult* result);
void CheckTwoInstances(const ValidationTarget& target, CheckResult* result);
void CheckMissingInput(const ValidationTarget& target, CheckResult* result);
void CheckOutputColour(const ValidationTarget& target, CheckResult* result);
void CheckInstantiate(const ValidationTarget& target, CheckResult* result);
void CheckCoverage(const ValidationTarget& target, CheckResult* result);
void CheckPaddedInput(const ValidationTarget& target, CheckResult* result);
void CheckSizes(const ValidationTarget& target, CheckResult* result);

}  // namespace ffhost
