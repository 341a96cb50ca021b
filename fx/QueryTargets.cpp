#include "QueryTargets.h"

#include <GL/glew.h>

namespace orv::fx {
namespace {

bool Running(GLenum target) {
    GLint current = 0;
    glGetQueryiv(target, GL_CURRENT_QUERY, &current);
    return current != 0;
}

}  // namespace

bool OcclusionQueryRunning() {
    if (Running(GL_ANY_SAMPLES_PASSED) || Running(GL_SAMPLES_PASSED)) return true;
    // The conservative kind came with GL 4.3; asking for it before would raise an error of its own.
    return (GLEW_VERSION_4_3 || GLEW_ARB_ES3_compatibility) && Running(GL_ANY_SAMPLES_PASSED_CONSERVATIVE);
}

bool TimerQueryRunning() { return Running(GL_TIME_ELAPSED); }

}  // namespace orv::fx
