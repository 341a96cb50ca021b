/*
 * Measures GL objects in the current context so that leaks become visible. For each of eight
 * object kinds it calls that kind's glIs* function on every name from 1 up to a bound and counts
 * the hits. It also adds up the size of level 0 of each live texture, and it lists which kinds
 * grew between two counts. A context must be current and GLEW loaded before any of these functions
 * is called.
 */
#include "GLObjectCount.h"

#include <GL/glew.h>

namespace host {
namespace {

using IsObject = GLboolean(GLAPIENTRY*)(GLuint);

// In the order of GLObjectCount::live. GLEW's entry points are variables, read when counting.
std::array<IsObject, GLObjectCount::kKinds> Queries() {
    // The order here must match both kNames in KindName and the slots of `live`, or counts will be
    // reported under the wrong kind.
    return {glIsTexture,     glIsBuffer,  glIsFramebuffer, glIsRenderbuffer,
            glIsVertexArray, glIsProgram, glIsShader,      glIsQuery};
}

}  // namespace

const char* GLObjectCount::KindName(std::size_t index) {
    static const char* const kNames[kKinds] = {"textures",      "buffers",  "framebuffers", "renderbuffers",
                                               "vertex arrays", "programs", "shaders",      "queries"};
    // Any index past the last kind falls back to the generic "objects".
    return index < kKinds ? kNames[index] : "objects";
}

GLObjectCount CountLiveGLObjects(unsigned int highestName) {
    GLObjectCount count;
    const auto queries = Queries();
    for (std::size_t kind = 0; kind < GLObjectCount::kKinds; ++kind) {
        // Costs kKinds × highestName driver calls; for example, highestName 1000 means 8000 glIs*
        // calls. A name that glGen* handed out but that was never bound does not count as an
        // object.
        for (GLuint name = 1; name <= highestName; ++name) {
            if (queries[kind](name)) ++count.live[kind];
        }
    }
    return count;
}

std::uint64_t LiveTextureBytes(unsigned int highestName) {
    // glGetTextureLevelParameteriv comes from direct state access, so without GL 4.5 or
    // ARB_direct_state_access this returns 0 instead of calling an entry point that is missing.
    if (!GLEW_VERSION_4_5 && !GLEW_ARB_direct_state_access) return 0;
    constexpr GLenum kComponentBits[] = {GL_TEXTURE_RED_SIZE,   GL_TEXTURE_GREEN_SIZE,
                                         GL_TEXTURE_BLUE_SIZE,  GL_TEXTURE_ALPHA_SIZE,
                                         GL_TEXTURE_DEPTH_SIZE, GL_TEXTURE_STENCIL_SIZE};
    std::uint64_t bytes = 0;
    for (GLuint name = 1; name <= highestName; ++name) {
        if (!glIsTexture(name)) continue;
        GLint width = 0, height = 0, depth = 0;
        glGetTextureLevelParameteriv(name, 0, GL_TEXTURE_WIDTH, &width);
        glGetTextureLevelParameteriv(name, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTextureLevelParameteriv(name, 0, GL_TEXTURE_DEPTH, &depth);
        std::uint64_t bits = 0;
        // Adds up the bits of every component: an RGBA8 texture gives 8+8+8+8 = 32, with depth and
        // stencil reporting 0.
        for (GLenum component : kComponentBits) {
            GLint size = 0;
            glGetTextureLevelParameteriv(name, 0, component, &size);
            bits += static_cast<std::uint64_t>(size);
        }
        // Multiplies in 64 bits and divides by 8 only at the end. For example, 1920 × 1080 × 1 ×
        // 32 / 8 = 8,294,400 bytes for level 0 alone; other mip levels are not counted.
        bytes += static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
                 static_cast<std::uint64_t>(depth) * bits / 8;
    }
    return bytes;
}

std::vector<std::string> GLObjectGrowth(const GLObjectCount& before, const GLObjectCount& after) {
    std::vector<std::string> growth;
    for (std::size_t kind = 0; kind < GLObjectCount::kKinds; ++kind) {
        // Only kinds whose count went up are listed; counts that stayed the same or fell are
        // skipped.
        if (after.live[kind] <= before.live[kind]) continue;
        growth.push_back(std::string(GLObjectCount::KindName(kind)) + " " +
                         std::to_string(before.live[kind]) + " -> " + std::to_string(after.live[kind]));
    }
    return growth;
}

}  // namespace host
