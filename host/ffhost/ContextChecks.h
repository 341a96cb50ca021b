// The checks of `ffhost validate` on where a host runs an instance: instantiated on one thread
// and drawn on another, and instances in two GL contexts at once.
#pragma once

#include "ValidationTarget.h"

namespace ffhost {

void CheckThreads(const ValidationTarget& target, CheckResult* result);
void CheckTwoContexts(const ValidationTarget& target, CheckResult* result);

}  // namespace ffhost
