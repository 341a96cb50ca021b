// How many GL objects of each kind are alive in the current context, found by asking glIs* for
// every name up to a bound: names are handed out counting up from 1, so a plug-in that leaks
// shows as a growing count across repeated instantiate and de-instantiate.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// The memory of level 0 of every live texture with a name in 1 .. `highestName` in the current
// context, from each level's size and the bits of its components; 0 without direct state access
// (GL 4.5), which reads a texture without binding it.
std::uint64_t LiveTextureBytes(unsigned int highestName);

// "textures 4 -> 9" for every kind that has more live objects in `after`; empty when none grew.
std::vector<std::string> GLObjectGrowth(const GLObjectCount& before, const GLObjectCount& after);

}  // namespace host
