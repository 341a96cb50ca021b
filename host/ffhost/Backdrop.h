// Flattening premultiplied pictures onto a background, for outputs that keep no alpha (video)
// and for contact sheets meant to be looked at anywhere, and layering them over the input.
#pragma once

#include <cstdint>

#include "Arguments.h"
#include "Picture.h"

namespace ffhost {

// The opaque background colour at pixel (x, y) of a picture `height` pixels high: the chosen
// colour, or a dark checkerboard whose squares are a fixed fraction of the height, so strands
// and glows stay readable against it at every size. Writes red, green, blue.
void BackdropAt(const Background& background, std::uint32_t x, std::uint32_t y, std::uint32_t height,
                std::uint8_t* rgb);

// Writes the whole background of a picture of this size as BGRA8 with alpha 255, its rows top to
// bottom (the byte layout and row order of a window's own framebuffer): the backdrop that
// FlattenToRGB and FlattenForWindow take, built once for every frame of one size.
void BackdropBgra(const Background& background, std::uint32_t width, std::uint32_t height,
                  std::uint8_t* bgra);

// Writes the picture composited over a backdrop from BackdropBgra as packed RGB8, rows in the
// picture's own order (bottom to top). `rgb` holds width × height × 3 bytes.
void FlattenToRGB(const host::Picture& picture, const std::uint8_t* backdropBgra, std::uint8_t* rgb);

// Writes the picture composited over an opaque backdrop as BGRA8 with alpha 255 and its rows top
// to bottom (the reverse of the picture's): the byte layout and row order of a window's own
// framebuffer. `backdropBgra` is laid out like the result; both hold width × height × 4 bytes.
void FlattenForWindow(const host::Picture& picture, const std::uint8_t* backdropBgra, std::uint8_t* bgra);

// Puts `under` beneath `over`, both premultiplied and of one size, in place: the plug-in's output
// layered over its own input. False when the sizes differ.
bool CompositeUnder(const host::Picture& under, host::Picture* over);

// Composites one premultiplied pixel over an opaque colour.
inline std::uint8_t Over(std::uint8_t premultiplied, std::uint8_t alpha, std::uint8_t under) {
    // Colour above alpha is not valid premultiplied colour; saturate rather than wrap.
    const unsigned sum = premultiplied + (under * (255u - alpha) + 127u) / 255u;
    return static_cast<std::uint8_t>(sum < 255u ? sum : 255u);
}

}  // namespace ffhost
