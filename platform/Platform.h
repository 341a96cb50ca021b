// The few operating-system services the plug-in needs, behind one interface so that nothing
// outside this folder tests the platform.
#pragma once

#include <string>

namespace platform {

// The OpenGL rendering context current on this thread (WGL on Windows, EGL or GLX elsewhere),
// or null. Shared GL objects are keyed by it.
void* CurrentGLContext();

// Sends one line to the system debugger output (Windows); does nothing where there is none.
void WriteDebuggerLine(const std::string& line);

}  // namespace platform
