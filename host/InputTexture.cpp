/*
 * Builds, refills and frees the RGBA8 texture a host feeds to a plug-in. CreateInputTexture checks
 * the sizes against GL_MAX_TEXTURE_SIZE, allocates the full hardware size without data,
 * zero-clears it when it is larger than the picture, then hands over to UpdateInputTexture, which
 * uploads the picture at the origin.
 */
#include "InputTexture.h"

#include "Failure.h"
#include "ScopedGL.h"

namespace host {
namespace {

GLuint MaxTextureSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return static_cast<GLuint>(size);
}

// Attaches the texture to a throwaway framebuffer, clears through it and deletes it, while the
// texture keeps its storage; the attachment's scope ends first so the previous binding is back
// before the clear.
void ClearToZero(GLuint texture) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    {
        ScopedFramebuffer binding(framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }
    ClearFramebufferColor(framebuffer, 0, 0, 0, 0);
    glDeleteFramebuffers(1, &framebuffer);
}

// Writes into whatever is bound to GL_TEXTURE_2D, so the caller binds first; only width × height
// at the origin is touched, leaving any hardware remainder as it was.
void UploadPicture(const Picture& picture) {
    ScopedPixelTransfer transfer;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(picture.width),
                    static_cast<GLsizei>(picture.height), GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
}

}  // namespace

bool CreateInputTexture(const Picture& picture, std::uint32_t hardwareWidth, std::uint32_t hardwareHeight,
                        InputTexture* texture, std::string* error) {
    if (!texture) return Fail(error, "no input texture record given");
    // Refusing a record that already names a texture keeps a live name from being overwritten and
    // lost.
    if (texture->texture != 0) {
        return Fail(error, "input texture record already holds texture " + std::to_string(texture->texture));
    }
    const GLuint maxSide = MaxTextureSize();
    if (!CheckPicture(picture, maxSide, error)) return false;
    // A hardware side of 0 takes the picture's side: a 640×360 picture with hardware 1024×0
    // becomes 1024×360, while 512×0 is refused below as smaller than the picture.
    if (hardwareWidth == 0) hardwareWidth = picture.width;
    if (hardwareHeight == 0) hardwareHeight = picture.height;
    if (hardwareWidth < picture.width || hardwareHeight < picture.height) {
        return Fail(error, "hardware size " + SizeText(hardwareWidth, hardwareHeight) +
                               " is smaller than the picture " + SizeText(picture.width, picture.height));
    }
    if (hardwareWidth > maxSide || hardwareHeight > maxSide) {
        return Fail(error, "hardware size " + SizeText(hardwareWidth, hardwareHeight) +
                               " exceeds GL_MAX_TEXTURE_SIZE " + std::to_string(maxSide));
    }

    // Clears pending errors so the single glGetError below reports only this allocation.
    ClearGLErrors();
    GLuint name = 0;
    glGenTextures(1, &name);
    {
        ScopedTexture2D binding(name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        ScopedPixelTransfer transfer;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(hardwareWidth),
                     static_cast<GLsizei>(hardwareHeight), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    const GLenum glError = glGetError();
    if (glError != GL_NO_ERROR) {
        // Deleted here because the record is not filled yet, so the caller could not release it.
        glDeleteTextures(1, &name);
        return Fail(error, "allocating a " + SizeText(hardwareWidth, hardwareHeight) +
                               " RGBA8 input texture failed (GL error " + std::to_string(glError) + ")");
    }
    // GL leaves a fresh allocation undefined; the part beyond the picture must read as zero.
    if (hardwareWidth != picture.width || hardwareHeight != picture.height) ClearToZero(name);
    *texture = {name, picture.width, picture.height, hardwareWidth, hardwareHeight};
    // The record is filled first, so if the upload fails the caller still holds the texture and
    // must release it.
    return UpdateInputTexture(*texture, picture, error);
}

bool UpdateInputTexture(const InputTexture& texture, const Picture& picture, std::string* error) {
    if (texture.texture == 0) return Fail(error, "input texture is not created");
    if (!CheckPicture(picture, MaxTextureSize(), error)) return false;
    // Compared with the picture size, not the hardware size, so the upload never reaches past the
    // picture's area.
    if (picture.width != texture.width || picture.height != texture.height) {
        return Fail(error, "picture " + SizeText(picture.width, picture.height) +
                               " does not match the input texture " +
                               SizeText(texture.width, texture.height));
    }
    ScopedTexture2D binding(texture.texture);
    UploadPicture(picture);
    return true;
}

void ReleaseInputTexture(InputTexture* texture) {
    if (!texture) return;
    // Resetting to defaults makes a second release do nothing and lets the record be created
    // again.
    if (texture->texture != 0) glDeleteTextures(1, &texture->texture);
    *texture = {};
}

}  // namespace host
