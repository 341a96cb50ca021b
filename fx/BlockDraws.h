// Drawing cut into square blocks of a viewport, each block with its own occlusion query: the scope
// that keeps the host's scissor and colour mask around such drawing, and the walk over the blocks.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <vector>

namespace orv::fx {

// Block drawing changes the scissor and the colour mask, which a host may have set.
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

// Cuts drawing to each block in turn, `side` pixels square from the corner x, y, `across` blocks
// to a row, and draws there with the block's query.
template <typename Draw>
void ForEachBlock(const std::vector<GLuint>& queries, GLint across, GLint x, GLint y, GLint side,
                  Draw&& draw) {
    if (across <= 0) return;
    for (std::size_t block = 0; block < queries.size(); ++block) {
        const GLint column = static_cast<GLint>(block) % across;
        const GLint row = static_cast<GLint>(block) / across;
        glScissor(x + column * side, y + row * side, side, side);
        draw(queries[block]);
    }
}

}  // namespace orv::fx
