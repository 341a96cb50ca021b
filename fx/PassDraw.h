// One internal pass: bind the target, draw the program over it with its textures and uniforms,
// and leave framebuffers, program and texture units as they were.
#pragma once

#include <GL/glew.h>

#include <initializer_list>

#include "BoundTextures.h"
#include "PassTimer.h"
#include "RenderTarget.h"
#include "ffglex/FFGLScreenQuad.h"
#include "ffglex/FFGLShader.h"
#include "ffglex/ScopedBindings.h"

namespace orv::fx {

struct TextureBinding {
    GLuint unit;
    const char* sampler;
    GLuint texture;
};

// Every draw of a frame goes through here, so the pass timer sees each section's first one.
inline void DrawQuad(const ffglex::FFGLScreenQuad& quad) {
    PassTimer::SectionDraws();
    quad.Draw();
}

// The target is a RenderTarget or a DualTarget. The viewport is left on the target; the caller
// sets it back when the host's is needed.
template <typename Target, typename Uniforms>
void DrawPass(const ffglex::FFGLScreenQuad& quad, const Target& target, ffglex::FFGLShader& program,
              std::initializer_list<TextureBinding> textures, Uniforms&& setUniforms) {
    ffglex::ScopedFBOBinding framebuffer(target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    ffglex::ScopedShaderBinding use(program.GetGLID());
    BoundTextures bound;
    for (const TextureBinding& binding : textures)
        bound.Bind(program, binding.unit, binding.sampler, binding.texture);
    setUniforms(program);
    DrawQuad(quad);
}

}  // namespace orv::fx
