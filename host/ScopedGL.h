// Scoped changes the host library makes around its own GL work, so that its calls leave the
// context as they found it. Internal to the host library.
#pragma once

#include <GL/glew.h>

#include <array>

namespace host {

// Binds one framebuffer for drawing and reading; restores both previous bindings.
class ScopedFramebuffer {
public:
    explicit ScopedFramebuffer(GLuint framebuffer) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    ~ScopedFramebuffer() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
    }
    ScopedFramebuffer(const ScopedFramebuffer&) = delete;
    ScopedFramebuffer& operator=(const ScopedFramebuffer&) = delete;

private:
    GLint draw_ = 0;
    GLint read_ = 0;
};

class ScopedViewport {
public:
    ScopedViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
        glGetIntegerv(GL_VIEWPORT, saved_.data());
        glViewport(x, y, width, height);
    }
    ~ScopedViewport() { glViewport(saved_[0], saved_[1], saved_[2], saved_[3]); }
    ScopedViewport(const ScopedViewport&) = delete;
    ScopedViewport& operator=(const ScopedViewport&) = delete;

private:
    std::array<GLint, 4> saved_{};
};

// Binds a 2D texture on unit 0; restores the unit's binding and the active unit.
class ScopedTexture2D {
public:
    explicit ScopedTexture2D(GLuint texture) {
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit_);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound_);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    ~ScopedTexture2D() {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound_));
        glActiveTexture(static_cast<GLenum>(activeUnit_));
    }
    ScopedTexture2D(const ScopedTexture2D&) = delete;
    ScopedTexture2D& operator=(const ScopedTexture2D&) = delete;

private:
    GLint activeUnit_ = GL_TEXTURE0;
    GLint bound_ = 0;
};

// Transfers between client memory and GL with tightly packed rows, whatever pixel-store state or
// pixel buffers someone else left behind; puts all of it back afterwards.
class ScopedPixelTransfer {
public:
    ScopedPixelTransfer() {
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer_);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer_);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        for (std::size_t i = 0; i < kStore.size(); ++i) {
            glGetIntegerv(kStore[i].name, &saved_[i]);
            glPixelStorei(kStore[i].name, kStore[i].value);
        }
    }
    ~ScopedPixelTransfer() {
        for (std::size_t i = 0; i < kStore.size(); ++i) glPixelStorei(kStore[i].name, saved_[i]);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer_));
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer_));
    }
    ScopedPixelTransfer(const ScopedPixelTransfer&) = delete;
    ScopedPixelTransfer& operator=(const ScopedPixelTransfer&) = delete;

private:
    struct Store {
        GLenum name;
        GLint value;
    };
    // RGBA8 and float rows are multiples of 4 bytes, so alignment 4 means tightly packed.
    static constexpr std::array<Store, 16> kStore{{
        {GL_PACK_ALIGNMENT, 4},
        {GL_PACK_ROW_LENGTH, 0},
        {GL_PACK_SKIP_ROWS, 0},
        {GL_PACK_SKIP_PIXELS, 0},
        {GL_PACK_SWAP_BYTES, 0},
        {GL_PACK_LSB_FIRST, 0},
        {GL_PACK_IMAGE_HEIGHT, 0},
        {GL_PACK_SKIP_IMAGES, 0},
        {GL_UNPACK_ALIGNMENT, 4},
        {GL_UNPACK_ROW_LENGTH, 0},
        {GL_UNPACK_SKIP_ROWS, 0},
        {GL_UNPACK_SKIP_PIXELS, 0},
        {GL_UNPACK_SWAP_BYTES, 0},
        {GL_UNPACK_LSB_FIRST, 0},
        {GL_UNPACK_IMAGE_HEIGHT, 0},
        {GL_UNPACK_SKIP_IMAGES, 0},
    }};
    std::array<GLint, 16> saved_{};
    GLint packBuffer_ = 0;
    GLint unpackBuffer_ = 0;
};

// Clears the colour of a framebuffer regardless of the colour mask, scissor test or rasterizer
// discard left set, and restores all of them and the framebuffer bindings.
inline void ClearFramebufferColor(GLuint framebuffer, GLfloat red, GLfloat green, GLfloat blue,
                                  GLfloat alpha) {
    ScopedFramebuffer binding(framebuffer);
    std::array<GLfloat, 4> clearColor{};
    std::array<GLboolean, 4> colorMask{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor.data());
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask.data());
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    const GLboolean discard = glIsEnabled(GL_RASTERIZER_DISCARD);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_RASTERIZER_DISCARD);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(red, green, blue, alpha);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    if (discard) glEnable(GL_RASTERIZER_DISCARD);
}

// Drains GL's error flags so that a following check sees only the errors of the work after it.
inline void ClearGLErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace host
