// CPU versions of the library's hashes and 3D simplex noise, written from their steps, to check
// the GLSL against. Float arithmetic throughout, as on the GPU.
#pragma once

#include <array>

namespace orvtest {

float Hash11(float p);
float Hash21(float x, float y);
std::array<float, 2> Hash22(float x, float y);
std::array<float, 3> Hash32(float x, float y);

float SimplexNoise3(float x, float y, float z);

}  // namespace orvtest
