// One internal pass: draw a program with its textures and uniforms, over the framebuffer already
// bound or into a target, and leave framebuffers, program and texture units as they were.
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

// The sampler of the i-th binding of a pass reads texture unit i.
struct TextureBinding {
    const char* sampler;
    GLuint texture;
};

// Every draw of a frame goes through here, so the pass timer sees each section's first one.
inline void DrawQuad(const ffglex::FFGLScreenQuad& quad) {
    PassTimer::SectionDraws();
    quad.Draw();
}

// Draws into whatever framebuffer is bound, at the viewport already set: `draw` issues the draw
// calls once the program, its textures and its uniforms are in place.
template <typename Uniforms, typename Draw>
void DrawOverBound(ffglex::FFGLShader& program, std::initializer_list<TextureBinding> textures,
                   Uniforms&& setUniforms, Draw&& draw) {
    ffglex::ScopedShaderBinding use(program.GetGLID());
    BoundTextures bound;
    GLuint unit = 0;
    for (const TextureBinding& binding : textures)
        bound.Bind(program, unit++, binding.sampler, binding.texture);
    setUniforms(program);
    draw();
}

// The target is a RenderTarget or a MultiTarget. The viewport is left on the target; the caller
// sets it back when the host's is needed.
template <typename Target, typename Uniforms>
void DrawPass(const ffglex::FFGLScreenQuad& quad, const Target& target, ffglex::FFGLShader& program,
              std::initializer_list<TextureBinding> textures, Uniforms&& setUniforms) {
    ffglex::ScopedFBOBinding framebuffer(target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    DrawOverBound(program, textures, setUniforms, [&quad] { DrawQuad(quad); });
}

}  // namespace orv::fx
