/*
 * Makes and deletes the frame sampler, and swaps it onto every unit for one scope: the constructor
 * records each unit's host sampler before binding the frame sampler, and the destructor binds the
 * recorded ones back.
 */
#include "ffglex/FrameSampler.h"

namespace ffglex {

GLuint CreateFrameSampler() {
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    // A zero name means no sampler was made, and zero is also what a caller receives as the sign
    // of failure.
    if (sampler == 0) return 0;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    return sampler;
}

void DeleteFrameSampler(GLuint& sampler) {
    if (sampler != 0) glDeleteSamplers(1, &sampler);
    // Zeroed even when it was already zero, so a second call does nothing.
    sampler = 0;
}

// The binding can only be read for the active unit.
ScopedFrameSampler::ScopedFrameSampler(GLuint sampler) {
    for (GLuint unit = 0; unit < kFrameSamplerUnits; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetIntegerv(GL_SAMPLER_BINDING, &hostSamplers_[unit]);
        glBindSampler(unit, sampler);
    }
    glActiveTexture(GL_TEXTURE0);
}

ScopedFrameSampler::~ScopedFrameSampler() {
    for (GLuint unit = 0; unit < kFrameSamplerUnits; ++unit)
        glBindSampler(unit, static_cast<GLuint>(hostSamplers_[unit]));
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace ffglex
