/*
 * Scans RGBA float texels in order and reports the first one that breaks premultiplied colour. The
 * position is derived from the texel index and the row width.
 */
#include "PremultipliedCheck.h"

#include <cmath>

namespace orv::soak {
namespace {

// Texel 1925 in a 1920-wide picture is at (5, 1).
std::string Texel(std::size_t index, std::uint32_t width, const float* p) {
    return "texel (" + std::to_string(index % width) + ", " + std::to_string(index / width) + ") = (" +
           std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ")";
}

}  // namespace

std::string FindInvalidPremultiplied(const std::vector<float>& rgba, std::uint32_t width, float tolerance) {
    // Trailing floats that do not form a whole texel are skipped. Alpha is range-checked too, but
    // only red, green and blue are compared with it.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const float* p = &rgba[i];
        for (int c = 0; c < 4; ++c) {
            if (!std::isfinite(p[c]) || p[c] < -tolerance || p[c] > 1.0f + tolerance)
                return Texel(i / 4, width, p) + " is not a colour in 0..1";
            if (c < 3 && p[c] > p[3] + tolerance) return Texel(i / 4, width, p) + " has colour above alpha";
        }
    }
    return {};
}

}  // namespace orv::soak
