/*
 * CPU reference for the library's hashes and 3D simplex noise, in float arithmetic throughout. The
 * hashes seed a three-component vector from fract of scaled coordinates, mix it by adding one dot
 * product to every component, and return fractional parts of products of component pairs.
 * SimplexNoise3 skews the point onto the simplex grid, picks one of the cell's six simplices, and
 * hashes its four corners with nested mod-289 permutations. It turns each hash into a gradient on
 * a folded 7 x 7 lattice and sums quartic falloffs times gradient dot offset, scaled by 42.
 */
#include "NoiseReference.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvtest {
namespace {

using Vec3 = std::array<float, 3>;

// Wraps into [0, 289): 300 gives 11, and -1 gives 288.
float Mod289(float x) { return x - std::floor(x * (1.0f / 289.0f)) * 289.0f; }
// Computes (34x + 1) x wrapped mod 289; for example, x = 1 gives 35.
float Permute(float x) { return Mod289((x * 34.0f + 1.0f) * x); }
// Linear approximation of 1 / sqrt(r) near 1; r = 1 gives 0.9391.
float TaylorInvSqrt(float r) { return 1.79284291400159f - 0.85373472095314f * r; }
float Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Fract(float x) { return x - std::floor(x); }

// p3 = fract(p.xyx * scale)
Vec3 Seed(float x, float y, const Vec3& scale) {
    // x feeds both the first and third components, which differ only by their scale.
    return {Fract(x * scale[0]), Fract(y * scale[1]), Fract(x * scale[2])};
}

Vec3 Shift(const Vec3& p3, const Vec3& swizzled) {
    const float d = Dot(p3, {swizzled[0] + 33.33f, swizzled[1] + 33.33f, swizzled[2] + 33.33f});
    return {p3[0] + d, p3[1] + d, p3[2] + d};
}

}  // namespace

float Hash11(float p) {
    p = Fract(p * 0.1031f);
    p *= p + 33.33f;
    p *= p + p;
    return Fract(p);
}

float Hash21(float x, float y) {
    Vec3 p3 = Seed(x, y, {0.1031f, 0.1031f, 0.1031f});
    p3 = Shift(p3, {p3[1], p3[2], p3[0]});
    return Fract((p3[0] + p3[1]) * p3[2]);
}

std::array<float, 2> Hash22(float x, float y) {
    Vec3 p3 = Seed(x, y, {0.1031f, 0.1030f, 0.0973f});
    p3 = Shift(p3, {p3[1], p3[2], p3[0]});
    return {Fract((p3[0] + p3[1]) * p3[2]), Fract((p3[0] + p3[2]) * p3[1])};
}

std::array<float, 3> Hash32(float x, float y) {
    Vec3 p3 = Seed(x, y, {0.1031f, 0.1030f, 0.0973f});
    // Swizzle yxz here, where Hash21 and Hash22 use yzx.
    p3 = Shift(p3, {p3[1], p3[0], p3[2]});
    return {Fract((p3[0] + p3[1]) * p3[2]), Fract((p3[0] + p3[2]) * p3[1]), Fract((p3[1] + p3[2]) * p3[0])};
}

float SimplexNoise3(float x, float y, float z) {
    const Vec3 v{x, y, z};

    // Skew into the simplex grid and find the cell origin.
    const float skew = (x + y + z) * (1.0f / 3.0f);
    Vec3 cell{};
    for (int k = 0; k < 3; ++k) cell[k] = std::floor(v[k] + skew);
    const float unskew = (cell[0] + cell[1] + cell[2]) * (1.0f / 6.0f);
    Vec3 corner0{};
    for (int k = 0; k < 3; ++k) corner0[k] = v[k] - cell[k] + unskew;

    // Which of the six simplices of the cell: g[k] = 1 when component k is not below the next one.
    Vec3 g{}, first{}, second{};
    // Worked for corner0 (0.2, 0.3, 0.4): g = (0, 0, 1), so first = (0, 0, 1) steps along z, the
    // largest component, and second = (0, 1, 1) adds y.
    for (int k = 0; k < 3; ++k) g[k] = corner0[k] < corner0[(k + 1) % 3] ? 0.0f : 1.0f;
    for (int k = 0; k < 3; ++k) {
        const float lPrev = 1.0f - g[(k + 2) % 3];
        first[k] = std::min(g[k], lPrev);
        second[k] = std::max(g[k], lPrev);
    }

    std::array<Vec3, 4> offsets{};
    for (int k = 0; k < 3; ++k) {
        offsets[0][k] = corner0[k];
        offsets[1][k] = corner0[k] - first[k] + 1.0f / 6.0f;
        offsets[2][k] = corner0[k] - second[k] + 1.0f / 3.0f;
        offsets[3][k] = corner0[k] - 0.5f;
    }

    // Hash of each corner: nested permutations over z, y, x.
    Vec3 wrapped{};
    // Only the cell is wrapped; each corner's 0 or 1 step is added after wrapping.
    for (int k = 0; k < 3; ++k) wrapped[k] = Mod289(cell[k]);
    std::array<float, 4> hash{};
    for (int c = 0; c < 4; ++c) {
        auto step = [&](int axis) {
            if (c == 0) return 0.0f;
            if (c == 3) return 1.0f;
            return c == 1 ? first[axis] : second[axis];
        };
        float h = Permute(wrapped[2] + step(2));
        h = Permute(h + wrapped[1] + step(1));
        hash[c] = Permute(h + wrapped[0] + step(0));
    }

    // Gradient per corner on a 7 x 7 lattice folded onto an octahedron.
    const float n = 0.142857142857f;
    const float nsX = n * 2.0f, nsY = n * 0.5f - 1.0f, nsZ = n;
    float sum = 0.0f;
    for (int c = 0; c < 4; ++c) {
        // nsZ squared is 1/49, so j is the hash mod 49, then split into column gx0 = floor(j / 7)
        // and row gy0, both 0..6.
        const float j = hash[c] - 49.0f * std::floor(hash[c] * nsZ * nsZ);
        const float gx0 = std::floor(j * nsZ);
        const float gy0 = std::floor(j - 7.0f * gx0);
        const float gx = gx0 * nsX + nsY;
        const float gy = gy0 * nsX + nsY;
        const float h = 1.0f - std::fabs(gx) - std::fabs(gy);
        const float fold = h <= 0.0f ? -1.0f : 0.0f;
        // When h <= 0 the point is folded back. For example, j = 0 gives gx = gy ≈ -0.929 and h ≈
        // -0.857, and gx becomes -0.929 + 1 ≈ 0.071.
        Vec3 grad{gx + (std::floor(gx) * 2.0f + 1.0f) * fold, gy + (std::floor(gy) * 2.0f + 1.0f) * fold, h};
        const float norm = TaylorInvSqrt(Dot(grad, grad));
        for (float& component : grad) component *= norm;

        // A corner at squared distance 0.6 or more adds nothing.
        const float falloff = std::max(0.6f - Dot(offsets[c], offsets[c]), 0.0f);
        const float f2 = falloff * falloff;
        sum += f2 * f2 * Dot(grad, offsets[c]);
    }
    return 42.0f * sum;
}

}  // namespace orvtest
