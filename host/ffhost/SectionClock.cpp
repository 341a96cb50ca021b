/*
 * Times the outermost GL debug groups a plug-in opens during a frame. Attach installs a
 * synchronous debug callback on the current context and filters it down to application push and
 * pop messages, passing this clock as the callback's user pointer. The callback forwards each
 * message to OnGroupPush or OnGroupPop. A depth counter makes only the outermost pair open and
 * close a section. StartFrame clears the sections and must precede each frame, and Detach undoes
 * Attach while the same context is current.
 */
#include "SectionClock.h"

#include <GL/glew.h>

#include "Progress.h"
#include "System.h"

namespace ffhost {
namespace {

void GLAPIENTRY OnDebugMessage(GLenum source, GLenum type, GLuint, GLenum, GLsizei length,
                               const GLchar* message, const void* user) {
    // Only application-sourced messages carry the plug-in's groups; without a user pointer there
    // is no clock to forward to.
    if (source != GL_DEBUG_SOURCE_APPLICATION || user == nullptr) return;
    auto* clock = static_cast<SectionClock*>(const_cast<void*>(user));
    if (type == GL_DEBUG_TYPE_PUSH_GROUP) clock->OnGroupPush(message, length);
    if (type == GL_DEBUG_TYPE_POP_GROUP) clock->OnGroupPop();
}

}  // namespace

bool SectionClock::Attach() {
    if (!(GLEW_VERSION_4_3 || GLEW_KHR_debug)) return false;
    glDebugMessageCallback(OnDebugMessage, this);
    // Everything is switched off first and the two group types are then switched back on, so
    // driver errors and performance notes never reach the callback.
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    glDebugMessageControl(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_PUSH_GROUP, GL_DONT_CARE, 0, nullptr,
                          GL_TRUE);
    glDebugMessageControl(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_POP_GROUP, GL_DONT_CARE, 0, nullptr,
                          GL_TRUE);
    // The bound must be taken in the plug-in's own call, before its next command.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glEnable(GL_DEBUG_OUTPUT);
    attached_ = true;
    return true;
}

void SectionClock::Detach() {
    if (!attached_) return;
    // Output is disabled before the callback is cleared, so no message can arrive between the two
    // steps.
    glDisable(GL_DEBUG_OUTPUT);
    glDisable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(nullptr, nullptr);
    attached_ = false;
}

void SectionClock::StartFrame() {
    sections_.clear();
    depth_ = 0;
}

void SectionClock::OnGroupPush(const char* label, int length) {
    // Only the step from depth 0 to 1 opens a section: pushes of "stab", then "inner", then two
    // pops give a single "stab" section.
    if (depth_++ != 0) return;
    // Waiting here charges GPU work queued before the bound to whatever came before, not to this
    // section.
    glFinish();
    openWall_ = SteadySeconds();
    openCpu_ = ProcessCpuSeconds();
    SectionTime section;
    // A negative length is read as a null-terminated label.
    if (label != nullptr) section.label = length >= 0 ? std::string(label, length) : std::string(label);
    sections_.push_back(std::move(section));
}

void SectionClock::OnGroupPop() {
    // A pop with no open group is ignored, so depth never goes negative; only the pop back to 0
    // closes the section.
    if (depth_ == 0 || --depth_ != 0) return;
    glFinish();
    // Only outermost pushes append, so back() is the section opened by the matching push.
    SectionTime& section = sections_.back();
    section.wallMs = (SteadySeconds() - openWall_) * 1000.0;
    section.cpuMs = (ProcessCpuSeconds() - openCpu_) * 1000.0;
}

}  // namespace ffhost
