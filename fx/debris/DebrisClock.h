// The numbers a debris frame derives on the processor: the particle clock, the hash seed and
// the aspect of the effect image.
#pragma once

#include <cstdint>

namespace orv::fx::debris {

constexpr float kParticleClockWrap = 4096.0f;  // seconds
constexpr std::uint64_t kSeedPeriod = 9973;    // debris frames

// fmod(ptime + dt, 4096).
float NextParticleTime(float ptime, float dt);
// (count mod 9973) x 0.61803 + 1.
float SeedForFrame(std::uint64_t frameCount);
// width / height, 1.7778 when the height is not positive.
float ImageAspect(int width, int height);

}  // namespace orv::fx::debris
