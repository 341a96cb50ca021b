// The checks of `ffhost validate` on what a plug-in costs: GL objects left alive by repeated
// instantiate and de-instantiate, made at each resize or every frame while an instance lives,
// and frames that take longer than a budget.
#pragma once

#include "ValidationTarget.h"

namespace ffhost {

void CheckGLObjects(const ValidationTarget& target, CheckResult* result);
void CheckResizeLeaks(const ValidationTarget& target, CheckResult* result);
void CheckFrameGrowth(const ValidationTarget& target, CheckResult* result);
void CheckFrameTime(const ValidationTarget& target, CheckResult* result);

}  // namespace ffhost
