// The one way the plug-in's programs read textures: linear, clamped to the edge, no mipmaps, as
// its own targets are made. Bound as a sampler object on every unit its programs read for the
// length of a frame, it overrides both sampler objects a host leaves bound and the filter and
// wrap parameters of the host's own textures (GL's default, mipmapped minification filter on a
// texture without mipmaps would read as black). The host's bindings come back at the end.
#pragma once

#include <GL/glew.h>

#include <array>

namespace ffglex {

// Units 0 to kFrameSamplerUnits - 1: every unit a program of the plug-in binds a texture on.
constexpr GLuint kFrameSamplerUnits = 16;

// A sampler object with the parameters above; zero when it could not be made.
GLuint CreateFrameSampler();
void DeleteFrameSampler(GLuint& sampler);

class ScopedFrameSampler {
public:
    explicit ScopedFrameSampler(GLuint sampler);
    // Unit 0 is the active unit afterwards, as hosts expect.
    ~ScopedFrameSampler();
    ScopedFrameSampler(const ScopedFrameSampler&) = delete;
    ScopedFrameSampler& operator=(const ScopedFrameSampler&) = delete;

private:
    std::array<GLint, kFrameSamplerUnits> hostSamplers_{};
};

}  // namespace ffglex
