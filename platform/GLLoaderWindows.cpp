#include <GL/glew.h>

#include "GLLoader.h"

namespace platform {

bool LoadGLEntryPoints() {
    glewExperimental = GL_TRUE;
    // WGL has no display to miss: anything but GLEW_OK is a failure.
    return glewInit() == GLEW_OK;
}

}  // namespace platform
