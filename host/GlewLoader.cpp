#include "GlewLoader.h"

#include <GL/glew.h>

#include <mutex>

namespace host {
namespace {

// Debian's GLEW is built for GLX: on an EGL context it loads every entry point and then reports
// "no GLX display". On Windows a working context has no excuse, so only GLEW_OK counts there.
bool Succeeded(GLenum result) {
#if defined(_WIN32)
    return result == GLEW_OK;
#else
    return result == GLEW_OK || result == GLEW_ERROR_NO_GLX_DISPLAY;
#endif
}

}  // namespace

const char* GlewSuccessCodes() {
#if defined(_WIN32)
    return "0 (GLEW_OK)";
#else
    return "0 (GLEW_OK) and 4 (GLEW_ERROR_NO_GLX_DISPLAY, returned on an EGL context once every function is "
           "loaded)";
#endif
}

bool PluginsShareTheHostsGlew() {
#if defined(_WIN32)
    return false;
#else
    return true;
#endif
}

bool InitialiseGlewOnce(std::string* error) {
    static std::mutex mutex;
    static bool initialised = false;
    std::lock_guard<std::mutex> lock(mutex);
    if (initialised) return true;
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    if (!Succeeded(result)) {
        *error = std::string("glewInit failed: ") + reinterpret_cast<const char*>(glewGetErrorString(result));
        return false;
    }
    initialised = true;
    return true;
}

}  // namespace host
