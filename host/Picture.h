// The host's picture: RGBA8 with premultiplied alpha, rows stored bottom to top (row 0 is the
// bottom row), which is the order OpenGL uploads and reads back, so no flip is needed at the GPU.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // width × height × 4 bytes

    // A transparent black picture of the given size.
    static Picture Blank(std::uint32_t width, std::uint32_t height);

    // The four bytes of pixel (x, y), y counted from the bottom row.
    std::uint8_t* Pixel(std::uint32_t x, std::uint32_t y) { return &rgba[(std::size_t(y) * width + x) * 4]; }
    const std::uint8_t* Pixel(std::uint32_t x, std::uint32_t y) const {
        return &rgba[(std::size_t(y) * width + x) * 4];
    }
};

// True when the picture is non-empty, no larger than `maxSide` on either side and holds exactly
// width × height × 4 bytes; otherwise says why.
bool CheckPicture(const Picture& picture, std::uint32_t maxSide, std::string* error);

// Straight to premultiplied alpha, rounding to nearest, in place over `pixelCount` RGBA pixels.
void PremultiplyPixels(std::uint8_t* rgba, std::size_t pixelCount);

// Premultiplied to straight alpha, rounding to nearest; alpha 0 gives black, colour above alpha
// saturates at 255. For any valid premultiplied pixel, premultiplying the result gives it back.
void UnpremultiplyPixels(std::uint8_t* rgba, std::size_t pixelCount);

}  // namespace host
