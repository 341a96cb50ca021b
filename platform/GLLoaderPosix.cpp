#include <GL/glew.h>

#include "GLLoader.h"

namespace platform {

bool LoadGLEntryPoints() {
    glewExperimental = GL_TRUE;
    const GLenum status = glewInit();
    // GLEW built for GLX loads every entry point on an EGL context and then reports that it
    // found no GLX display.
    return status == GLEW_OK || status == GLEW_ERROR_NO_GLX_DISPLAY;
}

}  // namespace platform
