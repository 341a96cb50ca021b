/*
 * Counts the live GL objects of each kind in the current context by asking the glIs functions
 * about every name below a bound. Censuses taken around a run can then be compared with == and
 * reported with Text. The bound is worked out once per census and shared by the eight counting
 * passes, each over at least a million names.
 */
#include "GLObjectCensus.h"

#include <GL/glew.h>

#include <algorithm>

namespace orv::soak {
namespace {

// At least 2^20 = 1,048,576 names are checked even when the probed name is low.
constexpr GLuint kLowestBound = 1u << 20;

// The next texture name the driver hands out, plus room: drivers that never reuse names count
// upwards, so every live name lies below it.
GLuint NameBound() {
    GLuint probe = 0;
    glGenTextures(1, &probe);
    glDeleteTextures(1, &probe);
    // The probe texture is deleted before counting, so it is not counted. A probe name of 5 gives
    // 4101, which is raised to 1,048,576; only a probe above 1,044,480 lifts the bound.
    return std::max(kLowestBound, probe + 4096u);
}

template <typename IsObject>
long Count(IsObject isObject, GLuint bound) {
    long count = 0;
    // Counting starts at 1 because GL never uses name 0 for an object. Each pass costs one query
    // per name up to the bound.
    for (GLuint name = 1; name < bound; ++name) count += isObject(name) ? 1 : 0;
    return count;
}

}  // namespace

// All eight counts must match.
bool GLObjectCensus::operator==(const GLObjectCensus& other) const {
    return textures == other.textures && framebuffers == other.framebuffers &&
           renderbuffers == other.renderbuffers && programs == other.programs && shaders == other.shaders &&
           buffers == other.buffers && vertexArrays == other.vertexArrays && queries == other.queries;
}

std::string GLObjectCensus::Text() const {
    return "textures " + std::to_string(textures) + ", framebuffers " + std::to_string(framebuffers) +
           ", renderbuffers " + std::to_string(renderbuffers) + ", programs " + std::to_string(programs) +
           ", shaders " + std::to_string(shaders) + ", buffers " + std::to_string(buffers) +
           ", vertex arrays " + std::to_string(vertexArrays) + ", queries " + std::to_string(queries);
}

GLObjectCensus TakeGLObjectCensus() {
    const GLuint bound = NameBound();
    GLObjectCensus census;
    census.textures = Count([](GLuint n) { return glIsTexture(n); }, bound);
    census.framebuffers = Count([](GLuint n) { return glIsFramebuffer(n); }, bound);
    census.renderbuffers = Count([](GLuint n) { return glIsRenderbuffer(n); }, bound);
    census.programs = Count([](GLuint n) { return glIsProgram(n); }, bound);
    census.shaders = Count([](GLuint n) { return glIsShader(n); }, bound);
    census.buffers = Count([](GLuint n) { return glIsBuffer(n); }, bound);
    census.vertexArrays = Count([](GLuint n) { return glIsVertexArray(n); }, bound);
    census.queries = Count([](GLuint n) { return glIsQuery(n); }, bound);
    return census;
}

}  // namespace orv::soak
