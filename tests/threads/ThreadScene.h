// The picture and the instance settings the thread tests share: a small keyed figure, so that
// ThreadSanitizer's slowdown leaves time for many frames.
#pragma once

#include <cstdint>

#include "Picture.h"
#include "PluginInstance.h"

namespace orv::test {

constexpr std::uint32_t kSceneWidth = 96;
constexpr std::uint32_t kSceneHeight = 54;

// An opaque band across the middle half of the height, centred `shift` of the width off the
// middle, its colour changing across it; transparent elsewhere.
inline host::Picture Figure(float shift) {
    host::Picture picture = host::Picture::Blank(kSceneWidth, kSceneHeight);
    for (std::uint32_t y = kSceneHeight / 4; y < kSceneHeight * 3 / 4; ++y) {
        for (std::uint32_t x = 0; x < kSceneWidth; ++x) {
            const float u = (x + 0.5f) / kSceneWidth - 0.5f - shift;
            if (u * u > 0.03f) continue;
            std::uint8_t* p = picture.Pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 2);
            p[1] = 160;
            p[2] = static_cast<std::uint8_t>(y * 4);
            p[3] = 255;
        }
    }
    return picture;
}

inline host::InstanceSettings SceneSettings() {
    host::InstanceSettings settings;
    settings.width = kSceneWidth;
    settings.height = kSceneHeight;
    settings.checkGLContract = true;
    return settings;
}

}  // namespace orv::test
