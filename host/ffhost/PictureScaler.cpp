/*
 * Scales RGBA pictures of 8 bits per channel with stb_image_resize, compiled into this file alone.
 * ScalePicture checks that both buffers match their sizes, copies when the sizes agree and
 * otherwise resizes into the buffer `to` already holds.
 */
#include "PictureScaler.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

namespace ffhost {
namespace {

bool Consistent(const host::Picture& picture) {
    // A picture needs positive sizes and exactly width × height × 4 bytes: a 2×3 picture needs 24.
    return picture.width > 0 && picture.height > 0 &&
           picture.rgba.size() == std::size_t(picture.width) * picture.height * 4;
}

}  // namespace

bool ScalePicture(const host::Picture& from, host::Picture* to) {
    if (!to || !Consistent(from) || !Consistent(*to)) return false;
    if (from.width == to->width && from.height == to->height) {
        to->rgba = from.rgba;
        return true;
    }
    // Stride 0 has stb take tightly packed rows; with 4 channels, stb reports success by returning
    // 1.
    return stbir_resize_uint8(from.rgba.data(), static_cast<int>(from.width), static_cast<int>(from.height),
                              0, to->rgba.data(), static_cast<int>(to->width), static_cast<int>(to->height),
                              0, 4) == 1;
}

}  // namespace ffhost
