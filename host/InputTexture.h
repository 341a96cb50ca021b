// The texture a host hands to a plug-in as its input: an RGBA8 picture, optionally in the
// bottom-left corner of a larger "hardware" allocation whose remainder is transparent black.
// A plain record: create, update and release it with a GL context current; never released by a
// destructor.
#pragma once

#include <cstdint>
#include <string>

#include "FFGLTypes.h"
#include "Picture.h"

namespace host {

struct InputTexture {
    unsigned int texture = 0;  // GL name, 0 when not created
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t hardwareWidth = 0;
    std::uint32_t hardwareHeight = 0;

    // What a host passes in ProcessOpenGLStruct for this texture.
    FFGLTextureStruct Description() const { return {width, height, hardwareWidth, hardwareHeight, texture}; }
};

// Creates the texture with the picture's size, or inside a hardware allocation of at least that
// size (hardware sides of 0 mean "same as the picture"). Linear filtering, clamp to edge.
bool CreateInputTexture(const Picture& picture, std::uint32_t hardwareWidth, std::uint32_t hardwareHeight,
                        InputTexture* texture, std::string* error);

// Replaces the picture of an existing texture; the picture must have the texture's size.
// Allocates nothing.
bool UpdateInputTexture(const InputTexture& texture, const Picture& picture, std::string* error);

void ReleaseInputTexture(InputTexture* texture);

}  // namespace host
