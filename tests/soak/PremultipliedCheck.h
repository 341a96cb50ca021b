// Whether a picture read back as floats is valid premultiplied colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::soak {

// Empty when every texel is finite, inside 0..1 and has no colour channel above its alpha
// (within `tolerance`); otherwise names the first texel that is not.
std::string FindInvalidPremultiplied(const std::vector<float>& rgba, std::uint32_t width, float tolerance);

}  // namespace orv::soak
