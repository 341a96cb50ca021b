// Loading of the OpenGL entry points (GLEW) for the context current on this thread.
#pragma once

namespace platform {

// Loads every entry point GLEW knows; false when it could not, typically because no GL context
// is current yet. May be called again after a failure.
bool LoadGLEntryPoints();

}  // namespace platform
