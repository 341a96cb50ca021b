/*
 * Derives the particle clock, hash seed and image aspect from plain numbers, without GL.
 */
#include "DebrisClock.h"

#include <cmath>

namespace orv::fx::debris {

float NextParticleTime(float ptime, float dt) { return std::fmod(ptime + dt, kParticleClockWrap); }

float SeedForFrame(std::uint64_t frameCount) {
    // A count of 9974 wraps to 1, giving 1.61803.
    return static_cast<float>(frameCount % kSeedPeriod) * 0.61803f + 1.0f;
}

float ImageAspect(int width, int height) {
    return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.7778f;
}

}  // namespace orv::fx::debris
