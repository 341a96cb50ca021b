// A long run of the built plug-in with churn on every frame: random parameter values (NaN,
// infinities, huge, denormal and out-of-range ones among them), a new size every 200 frames
// (1 × 1 up to 1920 × 1080, input textures with a larger hardware size than the picture), a new
// instance every 500 frames (both periods can be shortened for a quick run). Every frame must succeed, draw
// valid premultiplied colour into a float framebuffer, keep the GL state contract and leave no GL error; at
// the end the GL objects must be back to their count before the first instance, and resident memory flat
// after warm-up.
#pragma once

#include <cstdint>
#include <string>

namespace orv::soak {

struct SoakOptions {
    std::string pluginPath;
    long frames = 10000;
    std::uint32_t seed = 12;
    // Frames between new sizes and between new instances.
    long sizePeriod = 200;
    long instancePeriod = 500;
    // Resident memory may grow by at most this much from the end of warm-up to the end.
    long memoryBoundBytes = 48L << 20;
};

// Runs the soak, printing its figures to standard output and the first fault to standard error.
// True when nothing went wrong.
bool RunSoak(const SoakOptions& options);

}  // namespace orv::soak
