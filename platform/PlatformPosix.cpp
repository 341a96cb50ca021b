#include <dlfcn.h>

#include "Platform.h"

namespace platform {
namespace {

using GetContextFn = void* (*)();

// Looked up at run time so the plug-in works under EGL and GLX hosts alike without linking
// either window-system library itself.
GetContextFn Lookup(const char* name) { return reinterpret_cast<GetContextFn>(dlsym(RTLD_DEFAULT, name)); }

}  // namespace

void* CurrentGLContext() {
    static const GetContextFn egl = Lookup("eglGetCurrentContext");
    static const GetContextFn glx = Lookup("glXGetCurrentContext");
    if (egl) {
        if (void* context = egl()) return context;
    }
    return glx ? glx() : nullptr;
}

void WriteDebuggerLine(const std::string&) {}

}  // namespace platform
