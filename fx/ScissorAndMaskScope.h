// Keeps the scissor test, scissor box and colour mask of the caller, which a host may have set,
// across a pass that changes them.
#pragma once

#include <GL/glew.h>

namespace orv::fx {

class ScissorAndMaskScope {
public:
    ScissorAndMaskScope() : scissorTest_(glIsEnabled(GL_SCISSOR_TEST)) {
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox_);
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask_);
    }
    ~ScissorAndMaskScope() {
        if (scissorTest_) {
            glEnable(GL_SCISSOR_TEST);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glScissor(scissorBox_[0], scissorBox_[1], scissorBox_[2], scissorBox_[3]);
        RestoreColourMask();
    }
    void RestoreColourMask() const {
        glColorMask(colourMask_[0], colourMask_[1], colourMask_[2], colourMask_[3]);
    }
    ScissorAndMaskScope(const ScissorAndMaskScope&) = delete;
    ScissorAndMaskScope& operator=(const ScissorAndMaskScope&) = delete;

private:
    GLboolean scissorTest_;
    GLint scissorBox_[4] = {};
    GLboolean colourMask_[4] = {};
};

}  // namespace orv::fx
