// The fixed-function state the plug-in's draws need, set for the length of one GL call from the
// host (codes 17, 18 and 19), and the host's own handed back exactly as it was. Hosts do not
// hand over the default state the interface describes: they leave blending on after
// compositing layers, a scissor box from drawing previews, culling from 3D layers, an upper-left
// clip origin from drawing in window coordinates, a sample mask into multisampled layers.
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstddef>

namespace ffglex {

class ScopedDrawState {
public:
    ScopedDrawState();
    ~ScopedDrawState();
    ScopedDrawState(const ScopedDrawState&) = delete;
    ScopedDrawState& operator=(const ScopedDrawState&) = delete;

    // Blend, scissor, depth and stencil tests, culling, rasterizer discard, sRGB writes, logic
    // op, alpha to coverage, polygon offset, sample mask, sample coverage: each of them changes
    // what a pass writes.
    static constexpr std::size_t kCapabilities = 12;

private:
    std::array<bool, kCapabilities> wasEnabled_{};
    // Where clip control exists (GL 4.5): an upper-left origin turns every pass upside down, a
    // zero-to-one depth range clips its quad, which lies at depth 0.
    bool clipControl_ = false;
    GLint clipOrigin_ = GL_LOWER_LEFT;
    GLint clipDepthMode_ = GL_NEGATIVE_ONE_TO_ONE;
    GLint polygonMode_ = GL_FILL;
    std::array<GLboolean, 4> colourMask_{GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
};

}  // namespace ffglex
