/*
 * Builds, clears, reads back and frees the texture-backed framebuffer a host renders into.
 * CreateOutputTarget builds everything in a local record and copies it to the caller only once the
 * framebuffer is complete and cleared, so a failed create leaves the caller's record untouched.
 * Both read functions share one validation and one glReadPixels path that differ only in the pixel
 * type.
 */
#include "OutputTarget.h"

#include "Failure.h"
#include "ScopedGL.h"

namespace host {
namespace {

bool CheckReadable(const OutputTarget& target, const void* destination, std::string* error) {
    if (!destination) return Fail(error, "no destination for the read-back");
    if (target.framebuffer == 0) return Fail(error, "output target is not created");
    return true;
}

// Reads width × height from the origin as RGBA; the destination must hold width × height × 4
// values of the type, e.g. 32 bytes for a 4×2 target read as GL_UNSIGNED_BYTE or 32 floats read as
// GL_FLOAT.
void ReadPixels(const OutputTarget& target, GLenum type, void* destination) {
    ScopedFramebuffer binding(target.framebuffer);
    ScopedPixelTransfer transfer;
    glReadPixels(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height), GL_RGBA, type,
                 destination);
}

}  // namespace

bool CreateOutputTarget(std::uint32_t width, std::uint32_t height, OutputTarget* target, std::string* error,
                        bool floatingPoint) {
    if (!target) return Fail(error, "no output target record given");
    // Refusing a record that already names a framebuffer keeps its GL names from being overwritten
    // and lost.
    if (target->framebuffer != 0) {
        return Fail(error,
                    "output target record already holds framebuffer " + std::to_string(target->framebuffer));
    }
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    // Both sides must lie in 1 .. GL_MAX_TEXTURE_SIZE: with a maximum of 16384, 0×100 and
    // 16385×100 are both refused.
    if (width == 0 || height == 0 || width > GLuint(maxSide) || height > GLuint(maxSide)) {
        return Fail(error,
                    "output size " + SizeText(width, height) + " is outside 1 .. " + std::to_string(maxSide));
    }

    // Clears pending errors so the single glGetError below reports only these calls.
    ClearGLErrors();
    OutputTarget created{0, 0, width, height, floatingPoint};
    glGenTextures(1, &created.texture);
    {
        ScopedTexture2D binding(created.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        ScopedPixelTransfer transfer;
        glTexImage2D(GL_TEXTURE_2D, 0, floatingPoint ? GL_RGBA32F : GL_RGBA8, static_cast<GLsizei>(width),
                     static_cast<GLsizei>(height), 0, GL_RGBA, floatingPoint ? GL_FLOAT : GL_UNSIGNED_BYTE,
                     nullptr);
    }
    glGenFramebuffers(1, &created.framebuffer);
    GLenum status = 0;
    {
        ScopedFramebuffer binding(created.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, created.texture, 0);
        // The status is read while the new framebuffer is still bound, before the scope restores
        // the previous one.
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    const GLenum glError = glGetError();
    if (glError != GL_NO_ERROR || status != GL_FRAMEBUFFER_COMPLETE) {
        // Releasing the local record deletes whichever of the two names were generated, since
        // either may be nonzero here.
        ReleaseOutputTarget(&created);
        return Fail(error, "creating a " + SizeText(width, height) + (floatingPoint ? " RGBA32F" : " RGBA8") +
                               " output framebuffer failed (GL error " + std::to_string(glError) +
                               ", framebuffer status " + std::to_string(status) + ")");
    }
    // Cleared to transparent black because a fresh allocation is undefined.
    ClearOutputTarget(created, 0, 0, 0, 0);
    *target = created;
    return true;
}

void ClearOutputTarget(const OutputTarget& target, float red, float green, float blue, float alpha) {
    if (target.framebuffer != 0) ClearFramebufferColor(target.framebuffer, red, green, blue, alpha);
}

bool ReadOutputRGBA8(const OutputTarget& target, Picture* picture, std::string* error) {
    if (!CheckReadable(target, picture, error)) return false;
    picture->width = target.width;
    picture->height = target.height;
    // Resizing to the same size keeps the existing storage; any other size reallocates.
    picture->rgba.resize(std::size_t(target.width) * target.height * 4);
    ReadPixels(target, GL_UNSIGNED_BYTE, picture->rgba.data());
    return true;
}

bool ReadOutputFloats(const OutputTarget& target, std::vector<float>* rgba, std::string* error) {
    if (!CheckReadable(target, rgba, error)) return false;
    rgba->resize(std::size_t(target.width) * target.height * 4);
    ReadPixels(target, GL_FLOAT, rgba->data());
    return true;
}

void ReleaseOutputTarget(OutputTarget* target) {
    if (!target) return;
    // The framebuffer is deleted before the texture attached to it; the record is then reset so a
    // second release does nothing.
    if (target->framebuffer != 0) glDeleteFramebuffers(1, &target->framebuffer);
    if (target->texture != 0) glDeleteTextures(1, &target->texture);
    *target = {};
}

}  // namespace host
