#include "GLObjectCount.h"

#include <GL/glew.h>

namespace host {
namespace {

using IsObject = GLboolean(GLAPIENTRY*)(GLuint);

// In the order of GLObjectCount::live. GLEW's entry points are variables, read when counting.
std::array<IsObject, GLObjectCount::kKinds> Queries() {
    return {glIsTexture,     glIsBuffer,  glIsFramebuffer, glIsRenderbuffer,
            glIsVertexArray, glIsProgram, glIsShader,      glIsQuery};
}

}  // namespace

const char* GLObjectCount::KindName(std::size_t index) {
    static const char* const kNames[kKinds] = {"textures",      "buffers",  "framebuffers", "renderbuffers",
                                               "vertex arrays", "programs", "shaders",      "queries"};
    return index < kKinds ? kNames[index] : "objects";
}

GLObjectCount CountLiveGLObjects(unsigned int highestName) {
    GLObjectCount count;
    const auto queries = Queries();
    for (std::size_t kind = 0; kind < GLObjectCount::kKinds; ++kind) {
        for (GLuint name = 1; name <= highestName; ++name) {
            if (queries[kind](name)) ++count.live[kind];
        }
    }
    return count;
}

std::vector<std::string> GLObjectGrowth(const GLObjectCount& before, const GLObjectCount& after) {
    std::vector<std::string> growth;
    for (std::size_t kind = 0; kind < GLObjectCount::kKinds; ++kind) {
        if (after.live[kind] <= before.live[kind]) continue;
        growth.push_back(std::string(GLObjectCount::KindName(kind)) + " " +
                         std::to_string(before.live[kind]) + " -> " + std::to_string(after.live[kind]));
    }
    return growth;
}

}  // namespace host
