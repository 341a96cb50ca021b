// GLEW's entry points are process-wide, so one successful initialisation on a current context
// serves every context the host makes.
#pragma once

#include <string>

namespace host {

bool InitialiseGlewOnce(std::string* error);

// What glewInit returns on a working context here and a plug-in must take as success, in words:
// on Linux also 4, which Debian's GLX build of GLEW returns on an EGL context after loading
// every function.
const char* GlewSuccessCodes();

// Whether a plug-in that never calls glewInit still works in hosts that initialised GLEW: on
// Linux it shares the system's GLEW library, and so the host's function pointers, with the host;
// on Windows it links a copy of its own whose pointers stay null.
bool PluginsShareTheHostsGlew();

}  // namespace host
