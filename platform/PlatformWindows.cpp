/*
 * Windows: the current WGL context, and debugger lines with separately sent newlines.
 */
#include <windows.h>

#include "Platform.h"

namespace platform {

void* CurrentGLContext() { return reinterpret_cast<void*>(wglGetCurrentContext()); }

void WriteDebuggerLine(const std::string& line) {
    OutputDebugStringA(line.c_str());
    OutputDebugStringA("\n");
}

}  // namespace platform
