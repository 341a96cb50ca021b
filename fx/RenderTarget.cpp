/*
 * Makes, clears, remakes and releases render targets and pairs of them. Each target is a
 * framebuffer with one RGBA texture at colour attachment 0. It also builds framebuffers with
 * several attachments over textures that targets already own. CreateTarget checks the format and
 * size before making any name; any failure after that releases both names, so the record is either
 * complete or zeroed. Scopes put back the caller's bindings and the clear's viewport, clear
 * colour, scissor and mask. MoveFramebuffer hands a framebuffer to the context it was made on and
 * can rebuild it around the same texture.
 */
#include "RenderTarget.h"

#include "BlockDraws.h"
#include "ffglex/ContextObjects.h"
#include "ffglex/ScopedBindings.h"

namespace orv::fx {
namespace {

GLint GetInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// With a pixel-unpack buffer bound, a null data pointer would be read as an offset into it.
class NoUnpackBufferScope {
public:
    // Rebinds only when a buffer was bound; the destructor puts the same one back.
    NoUnpackBufferScope() : previous_(GetInteger(GL_PIXEL_UNPACK_BUFFER_BINDING)) {
        if (previous_ != 0) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    }
    ~NoUnpackBufferScope() {
        if (previous_ != 0) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(previous_));
    }
    NoUnpackBufferScope(const NoUnpackBufferScope&) = delete;
    NoUnpackBufferScope& operator=(const NoUnpackBufferScope&) = delete;

private:
    GLint previous_;
};

// Clearing needs its own viewport and clear colour; the caller's come back afterwards.
class ViewportAndClearColourScope {
public:
    ViewportAndClearColourScope() {
        // Saved on construction and restored on destruction, around ClearTarget's own settings.
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour_);
    }
    ~ViewportAndClearColourScope() {
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        glClearColor(clearColour_[0], clearColour_[1], clearColour_[2], clearColour_[3]);
    }
    ViewportAndClearColourScope(const ViewportAndClearColourScope&) = delete;
    ViewportAndClearColourScope& operator=(const ViewportAndClearColourScope&) = delete;

private:
    GLint viewport_[4] = {};
    GLfloat clearColour_[4] = {};
};

// Only RGBA8, RGBA16F and RGBA32F are accepted; any other format makes CreateTarget fail. The
// transfer format is always GL_RGBA.
bool TransferTypeFor(GLenum internalFormat, GLenum* type) {
    switch (internalFormat) {
        case GL_RGBA8: *type = GL_UNSIGNED_BYTE; return true;
        case GL_RGBA16F:
        case GL_RGBA32F: *type = GL_FLOAT; return true;
        default: return false;
    }
}

bool SizeSupported(int width, int height) {
    // Zero, negative and over-limit sides are refused before any GL name is made.
    const GLint maxSize = GetInteger(GL_MAX_TEXTURE_SIZE);
    return width > 0 && height > 0 && width <= maxSize && height <= maxSize;
}

// GL errors are not queried, so an allocation that the driver refused shows as a level without
// the size asked for.
bool AllocateTexture(GLuint texture, int width, int height, GLenum internalFormat, GLenum type) {
    ffglex::Scoped2DTextureBinding bound(texture);
    NoUnpackBufferScope noUnpackBuffer;
    // No data is sent, so the contents are undefined until the target is drawn into or cleared
    // with ClearTarget.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, GL_RGBA, type,
                 nullptr);
    // One level only, with a linear non-mipmap filter, so the texture is complete without mipmaps.
    // Clamping keeps edge taps from wrapping to the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLint allocatedWidth = 0;
    GLint allocatedHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &allocatedWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &allocatedHeight);
    return allocatedWidth == width && allocatedHeight == height;
}

bool AttachTexture(GLuint framebuffer, GLuint texture) {
    ffglex::ScopedFBOBinding bound(framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

bool CreateTarget(RenderTarget& target, int width, int height, GLenum internalFormat) {
    // An existing target is left untouched and reported as a failure; RemakeTarget releases the
    // target first.
    if (target.Exists()) return false;
    GLenum type = 0;
    if (!TransferTypeFor(internalFormat, &type) || !SizeSupported(width, height)) {
        // Zeroes whatever the record held, so a refused request leaves it empty.
        ReleaseTarget(target);
        return false;
    }
    // Set before the names are made, so that ReleaseTarget on a later failure zeroes them again.
    target.width = width;
    target.height = height;
    target.internalFormat = internalFormat;
    glGenFramebuffers(1, &target.framebuffer);
    glGenTextures(1, &target.texture);
    if (target.framebuffer == 0 || target.texture == 0 ||
        !AllocateTexture(target.texture, width, height, internalFormat, type) ||
        !AttachTexture(target.framebuffer, target.texture)) {
        ReleaseTarget(target);
        return false;
    }
    return true;
}

void ReleaseTarget(RenderTarget& target) {
    target.width = 0;
    target.height = 0;
    if (target.framebuffer != 0) glDeleteFramebuffers(1, &target.framebuffer);
    if (target.texture != 0) glDeleteTextures(1, &target.texture);
    target.framebuffer = 0;
    target.texture = 0;
}

void ClearTarget(const RenderTarget& target) {
    if (!target.Exists()) return;
    ViewportAndClearColourScope keepViewportAndClearColour;
    ScissorAndMaskScope keepScissorAndMask;
    ffglex::ScopedFBOBinding bound(target.framebuffer);
    // Scissor off and all channels on, so the whole texture clears to transparent black whatever
    // the caller had set; the scopes put both back.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, target.width, target.height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

bool RemakeTarget(RenderTarget& target, int width, int height, GLenum internalFormat) {
    // Releasing first means a failed remake leaves an empty target, not the old one.
    ReleaseTarget(target);
    return CreateTarget(target, width, height, internalFormat);
}

bool RemakePair(TargetPair& pair, int width, int height, GLenum internalFormat) {
    // When slot 0 fails, slot 1 is not remade and keeps what it had.
    return RemakeTarget(pair.slots[0], width, height, internalFormat) &&
           RemakeTarget(pair.slots[1], width, height, internalFormat);
}

void ReleasePair(TargetPair& pair) {
    ReleaseTarget(pair.slots[0]);
    ReleaseTarget(pair.slots[1]);
}

void ClearPair(const TargetPair& pair) {
    ClearTarget(pair.slots[0]);
    ClearTarget(pair.slots[1]);
}

namespace {

bool AllOfOneSize(std::initializer_list<const RenderTarget*> targets) {
    // The caller rejects an empty list. A null first entry is caught on the loop's first pass,
    // before first is read.
    const RenderTarget* first = *targets.begin();
    for (const RenderTarget* target : targets) {
        if (target == nullptr || !target->Exists() || target->width != first->width ||
            target->height != first->height) {
            return false;
        }
    }
    return true;
}

// A new framebuffer with the record's textures as colour attachments 0, 1 and on.
bool AttachAll(MultiTarget& multi) {
    glGenFramebuffers(1, &multi.framebuffer);
    if (multi.framebuffer == 0) return false;
    ffglex::ScopedFBOBinding bound(multi.framebuffer);
    // CreateMultiTarget keeps attachments within kMaxAttachments, the size of this list.
    GLenum buffers[kMaxAttachments] = {};
    for (int i = 0; i < multi.attachments; ++i) {
        buffers[i] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        glFramebufferTexture2D(GL_FRAMEBUFFER, buffers[i], GL_TEXTURE_2D, multi.textures[i], 0);
    }
    // Fragment outputs 0, 1 and on go to attachments 0, 1 and on; without this call only
    // attachment 0 would be written.
    glDrawBuffers(multi.attachments, buffers);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

bool CreateMultiTarget(MultiTarget& multi, std::initializer_list<const RenderTarget*> targets) {
    if (multi.Exists()) return false;
    if (targets.size() == 0 || targets.size() > kMaxAttachments || !AllOfOneSize(targets)) return false;
    // The textures are borrowed, not owned, so the targets must outlive this framebuffer.
    for (const RenderTarget* target : targets) multi.textures[multi.attachments++] = target->texture;
    if (!AttachAll(multi)) {
        // Resets the textures and count filled in above, so a later create starts from zero.
        ReleaseMultiTarget(multi);
        return false;
    }
    // The size is set only once the framebuffer is complete.
    multi.width = (*targets.begin())->width;
    multi.height = (*targets.begin())->height;
    return true;
}

void ReleaseMultiTarget(MultiTarget& multi) {
    if (multi.framebuffer != 0) glDeleteFramebuffers(1, &multi.framebuffer);
    // The borrowed textures are not deleted; they belong to their targets.
    multi = MultiTarget();
}

void MoveFramebuffer(RenderTarget& target, void* from, bool remake) {
    if (!target.Exists()) return;
    // Framebuffers are not shared between contexts, so the name is deleted on `from`. The texture
    // is shared across the share group and stays.
    ffglex::DeleteOnContext(from, ffglex::ContextObject::Framebuffer, &target.framebuffer, 1);
    target.framebuffer = 0;
    if (!remake) return;
    glGenFramebuffers(1, &target.framebuffer);
    // If the framebuffer can't be made or completed, the whole target is released, texture
    // included, so Exists() turns false.
    if (target.framebuffer == 0 || !AttachTexture(target.framebuffer, target.texture)) ReleaseTarget(target);
}

void MoveFramebuffer(MultiTarget& multi, void* from, bool remake) {
    if (!multi.Exists()) return;
    ffglex::DeleteOnContext(from, ffglex::ContextObject::Framebuffer, &multi.framebuffer, 1);
    multi.framebuffer = 0;
    if (!remake) return;
    // Rebuilds the framebuffer with the textures and count still in the record.
    if (!AttachAll(multi)) ReleaseMultiTarget(multi);
}

}  // namespace orv::fx
