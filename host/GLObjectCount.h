// How many GL objects of each kind are alive in the current context, found by asking glIs* for
// every name up to a bound: names are handed out counting up from 1, so a plug-in that leaks
// shows as a growing count across repeated instantiate and de-instantiate.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace host {

struct GLObjectCount {
    static constexpr std::size_t kKinds = 8;
    // Textures, buffers, framebuffers, renderbuffers, vertex arrays, programs, shaders, queries.
    std::array<unsigned int, kKinds> live{};

    static const char* KindName(std::size_t index);
};

// Counts the live objects with names 1 .. `highestName` in the current context.
GLObjectCount CountLiveGLObjects(unsigned int highestName);

// "textures 4 -> 9" for every kind that has more live objects in `after`; empty when none grew.
std::vector<std::string> GLObjectGrowth(const GLObjectCount& before, const GLObjectCount& after);

}  // namespace host
