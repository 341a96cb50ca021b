/*
 * Turns off the twelve listed capabilities and forces filled polygons, a full colour mask and,
 * where clip control exists, the default clip origin and depth mode. It records what it found, and
 * the destructor undoes only what the constructor changed.
 */
#include "ffglex/ScopedDrawState.h"

namespace ffglex {

namespace {

// The order matches wasEnabled_ entry by entry, and the array length is kCapabilities, so a new
// entry means raising that count.
constexpr std::array<GLenum, ScopedDrawState::kCapabilities> kCapabilitiesOff = {
    GL_BLEND,
    GL_SCISSOR_TEST,
    GL_DEPTH_TEST,
    GL_STENCIL_TEST,
    GL_CULL_FACE,
    GL_RASTERIZER_DISCARD,
    GL_FRAMEBUFFER_SRGB,
    GL_COLOR_LOGIC_OP,
    GL_SAMPLE_ALPHA_TO_COVERAGE,
    GL_POLYGON_OFFSET_FILL,
    GL_SAMPLE_MASK,
    GL_SAMPLE_COVERAGE,
};

// Clip control is core from GL 4.5 and otherwise comes from the extension.
bool HasClipControl() { return GLEW_VERSION_4_5 || GLEW_ARB_clip_control; }

bool AllWritten(const std::array<GLboolean, 4>& mask) {
    return mask[0] == GL_TRUE && mask[1] == GL_TRUE && mask[2] == GL_TRUE && mask[3] == GL_TRUE;
}

}  // namespace

ScopedDrawState::ScopedDrawState() {
    for (std::size_t i = 0; i < kCapabilities; ++i) {
        wasEnabled_[i] = glIsEnabled(kCapabilitiesOff[i]) == GL_TRUE;
        // Only capabilities that were on get disabled, so the destructor re-enables exactly those.
        if (wasEnabled_[i]) glDisable(kCapabilitiesOff[i]);
    }
    // Core contexts set front and back together, so the front answer stands for both.
    GLint modes[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    polygonMode_ = modes[0];
    if (polygonMode_ != GL_FILL) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask_.data());
    if (!AllWritten(colourMask_)) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    clipControl_ = HasClipControl();
    // Without clip control the clip fields keep their defaults, and the destructor skips them
    // through clipControl_.
    if (!clipControl_) return;
    glGetIntegerv(GL_CLIP_ORIGIN, &clipOrigin_);
    glGetIntegerv(GL_CLIP_DEPTH_MODE, &clipDepthMode_);
    if (clipOrigin_ != GL_LOWER_LEFT || clipDepthMode_ != GL_NEGATIVE_ONE_TO_ONE)
        glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
}

ScopedDrawState::~ScopedDrawState() {
    for (std::size_t i = 0; i < kCapabilities; ++i) {
        if (wasEnabled_[i]) glEnable(kCapabilitiesOff[i]);
    }
    if (polygonMode_ != GL_FILL) glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode_));
    // Restored only when the saved mask was not all true, the one case in which the constructor
    // changed it.
    if (!AllWritten(colourMask_)) glColorMask(colourMask_[0], colourMask_[1], colourMask_[2], colourMask_[3]);
    if (clipControl_ && (clipOrigin_ != GL_LOWER_LEFT || clipDepthMode_ != GL_NEGATIVE_ONE_TO_ONE))
        glClipControl(static_cast<GLenum>(clipOrigin_), static_cast<GLenum>(clipDepthMode_));
}

}  // namespace ffglex
