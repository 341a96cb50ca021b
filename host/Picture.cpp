/*
 * Makes blank pictures, checks that a picture's size and byte count agree within a side limit, and
 * converts RGBA8 pixels between straight and premultiplied alpha in place, stepping four bytes per
 * pixel.
 */
#include "Picture.h"

#include <algorithm>
#include <cstring>

namespace host {

Picture Picture::Blank(std::uint32_t width, std::uint32_t height) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    // The product is taken in size_t, so width × height × 4 is not worked out in 32-bit arithmetic
    // before the buffer is sized.
    picture.rgba.assign(std::size_t(width) * height * 4, 0);
    return picture;
}

bool CheckPicture(const Picture& picture, std::uint32_t maxSide, std::string* error) {
    std::string message;
    if (picture.width == 0 || picture.height == 0) {
        message = "picture is empty (" + std::to_string(picture.width) + " x " +
                  std::to_string(picture.height) + ")";
    } else if (picture.width > maxSide || picture.height > maxSide) {
        message = "picture " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                  " exceeds the largest side " + std::to_string(maxSide);
    } else if (picture.rgba.size() != std::size_t(picture.width) * picture.height * 4) {
        message = "picture " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                  " holds " + std::to_string(picture.rgba.size()) + " bytes instead of " +
                  std::to_string(std::size_t(picture.width) * picture.height * 4);
    }
    // Only the first failing check is reported, and `error` is left untouched on success.
    if (message.empty()) return true;
    if (error) *error = message;
    return false;
}

void PremultiplyPixels(std::uint8_t* rgba, std::size_t pixelCount) {
    for (std::size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        const unsigned alpha = rgba[3];
        // Adding 127 before dividing rounds to nearest: colour 200 at alpha 128 gives (25600 +
        // 127) / 255 = 100.
        for (int c = 0; c < 3; ++c) rgba[c] = static_cast<std::uint8_t>((rgba[c] * alpha + 127) / 255);
    }
}

void UnpremultiplyPixels(std::uint8_t* rgba, std::size_t pixelCount) {
    for (std::size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        // Most of a keyed frame is transparent black, and opaque colour stays as it is.
        std::uint32_t pixel;
        std::memcpy(&pixel, rgba, sizeof pixel);
        const unsigned alpha = rgba[3];
        if (pixel == 0 || alpha == 255) continue;
        for (int c = 0; c < 3; ++c) {
            rgba[c] = alpha == 0
                          ? 0
                          : static_cast<std::uint8_t>(std::min(255u, (rgba[c] * 255u + alpha / 2) / alpha));
        }
    }
}

}  // namespace host
