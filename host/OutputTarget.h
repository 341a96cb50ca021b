// The framebuffer a host draws into and passes to a plug-in as HostFBO: one RGBA8 texture and
// its framebuffer object. A plain record: create, read and release it with a GL context
// current; never released by a destructor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Picture.h"

namespace host {

struct OutputTarget {
    unsigned int texture = 0;  // GL names, 0 when not created
    unsigned int framebuffer = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool floatingPoint = false;  // RGBA32F rather than RGBA8
};

// Creates a complete framebuffer of the given size, cleared to transparent black. A floating-point
// target keeps what a plug-in writes as it is, NaN and values outside 0..1 included.
bool CreateOutputTarget(std::uint32_t width, std::uint32_t height, OutputTarget* target, std::string* error,
                        bool floatingPoint = false);

void ClearOutputTarget(const OutputTarget& target, float red, float green, float blue, float alpha);

// Reads the target back as premultiplied RGBA8, rows bottom to top. Reuses the picture's storage
// when its size already matches.
bool ReadOutputRGBA8(const OutputTarget& target, Picture* picture, std::string* error);

// Reads the target back as width × height × 4 floats (in 0..1 unless the target is floating
// point), rows bottom to top.
bool ReadOutputFloats(const OutputTarget& target, std::vector<float>* rgba, std::string* error);

void ReleaseOutputTarget(OutputTarget* target);

}  // namespace host
