// The fixed-function state the plug-in's draws need, set for the length of one GL call from the
// host (codes 17, 18 and 19), and the host's own handed back exactly as it was. Hosts do not
// hand over the default state the interface describes: they leave blending on after
// compositing layers, a scissor box from drawing previews, culling from 3D layers.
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
    // op, alpha to coverage, polygon offset: each of them changes what a pass writes.
    static constexpr std::size_t kCapabilities = 10;

private:
    std::array<bool, kCapabilities> wasEnabled_{};
    GLint polygonMode_ = GL_FILL;
    std::array<GLboolean, 4> colourMask_{GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
};

}  // namespace ffglex
