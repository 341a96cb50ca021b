/*
 * Opens one GL debug group per labelled section, closing the previous one first so that at most
 * one is open; whether the host listens is checked once, on the first Begin, and never again.
 */
#include "SectionMarkers.h"

#include <GL/glew.h>

namespace orv::fx {
namespace {

bool HostListens() {
    if (!(GLEW_VERSION_4_3 || GLEW_KHR_debug) || !glIsEnabled(GL_DEBUG_OUTPUT)) return false;
    GLint depth = 0;
    GLint maxDepth = 0;
    glGetIntegerv(GL_DEBUG_GROUP_STACK_DEPTH, &depth);
    glGetIntegerv(GL_MAX_DEBUG_GROUP_STACK_DEPTH, &maxDepth);
    return depth < maxDepth;
}

}  // namespace

void SectionMarkers::Begin(const char* label) {
    if (!decided_) {
        enabled_ = HostListens();
        decided_ = true;
    }
    if (!enabled_ || label == nullptr) return;
    End();
    glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, -1, label);
    open_ = true;
}

void SectionMarkers::End() {
    if (!open_) return;
    glPopDebugGroup();
    open_ = false;
}

}  // namespace orv::fx
