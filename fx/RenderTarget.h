// A render target pairs one colour texture with a framebuffer object that has it as its only
// attachment. Records are plain values: whoever holds one creates and releases it explicitly,
// inside the host's GL calls, never from a destructor.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <initializer_list>

#include "PingPong.h"

namespace orv::fx {

struct RenderTarget {
    std::int32_t width = 0;
    std::int32_t height = 0;
    GLenum internalFormat = 0;  // GL_RGBA8, GL_RGBA16F or GL_RGBA32F
    GLuint framebuffer = 0;
    GLuint texture = 0;

    bool Exists() const { return framebuffer != 0; }
};

// Makes a linear-filtered, edge-clamped texture without mipmaps and its framebuffer; contents
// are undefined. Fails without touching the record when it already exists, and leaves it empty
// when the format is not one of the three above, a side is not within 1..GL_MAX_TEXTURE_SIZE,
// the texture cannot be allocated or the framebuffer is incomplete. Restores the draw and read
// framebuffer bindings and leaves no texture bound.
bool CreateTarget(RenderTarget& target, int width, int height, GLenum internalFormat);

// Deletes whatever names are set and zeroes the record. Safe on an empty record.
void ReleaseTarget(RenderTarget& target);

// Clears the whole target to transparent black. Restores framebuffer bindings, viewport, clear
// colour, scissor test and colour mask, so callers need not restore anything.
void ClearTarget(const RenderTarget& target);

// A framebuffer drawing into the textures of several existing targets of one size at once, as
// colour attachments 0, 1 and on in the order given, for a pass that writes several results in
// one draw. It owns only its framebuffer; the textures stay the targets'.
constexpr int kMaxAttachments = 4;

struct MultiTarget {
    std::int32_t width = 0;
    std::int32_t height = 0;
    GLuint framebuffer = 0;
    GLuint textures[kMaxAttachments] = {};  // the attachments in order; 0 past the last
    int attachments = 0;

    bool Exists() const { return framebuffer != 0; }
};

// Fails without touching the record when it already exists, and leaves it empty when it is given
// no target or more than kMaxAttachments, a target is missing or null, their sizes differ or the
// framebuffer is incomplete. Restores the draw and read framebuffer bindings.
bool CreateMultiTarget(MultiTarget& multi, std::initializer_list<const RenderTarget*> targets);
void ReleaseMultiTarget(MultiTarget& multi);

// A framebuffer belongs to the context it was made on, `from`; the texture is shared. Hands the
// framebuffer over for deletion there and, when `remake`, attaches the same texture (or textures)
// to a new framebuffer on the current context. When that fails the record is released, texture
// and all, so that its owner makes it anew. Does nothing to a record that does not exist.
void MoveFramebuffer(RenderTarget& target, void* from, bool remake);
void MoveFramebuffer(MultiTarget& multi, void* from, bool remake);

struct TargetPair : PingPong<RenderTarget> {
    bool BothExist() const { return slots[0].Exists() && slots[1].Exists(); }
};

// Release followed by create, for a target whose size or format changes.
bool RemakeTarget(RenderTarget& target, int width, int height, GLenum internalFormat);
bool RemakePair(TargetPair& pair, int width, int height, GLenum internalFormat);
void ReleasePair(TargetPair& pair);
void ClearPair(const TargetPair& pair);

}  // namespace orv::fx
