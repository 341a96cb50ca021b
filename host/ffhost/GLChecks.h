// The checks of `ffhost validate` that run instances on the GPU: the GL state contract around
// instantiate, frames, resize and de-instantiate; GL errors; two instances at once; frames
// without a usable input; the colour the plug-in draws; GL objects left alive.
#pragma once

#include "ValidationTarget.h"

namespace ffhost {

CheckResult CheckLifecycle(const ValidationTarget& target);
CheckResult CheckGLErrors(const ValidationTarget& target);
CheckResult CheckTwoInstances(const ValidationTarget& target);
CheckResult CheckMissingInput(const ValidationTarget& target);
CheckResult CheckOutputColour(const ValidationTarget& target);
CheckResult CheckGLObjects(const ValidationTarget& target);

}  // namespace ffhost
