// GLEW's entry points are process-wide, so one successful initialisation on a current context
// serves every context the host makes.
#pragma once

#include <string>

namespace host {

bool InitialiseGlewOnce(std::string* error);

}  // namespace host
