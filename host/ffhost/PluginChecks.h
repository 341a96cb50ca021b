// The checks of `ffhost validate` on what a plug-in answers about itself and how it takes bad
// input: identity and info structures, parameter metadata and display names, code 7 texts,
// values that are not numbers or out of range, unknown codes, missing instances and null inputs.
#pragma once

#include "ValidationTarget.h"

namespace ffhost {

CheckResult CheckIdentity(const ValidationTarget& target);
CheckResult CheckParameters(const ValidationTarget& target);
CheckResult CheckDisplayText(const ValidationTarget& target);
CheckResult CheckValues(const ValidationTarget& target);
CheckResult CheckBadCalls(const ValidationTarget& target);

}  // namespace ffhost
