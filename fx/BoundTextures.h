// Texture units bound for one draw, each with its sampler uniform set on the program in use.
#pragma once

#include <GL/glew.h>

#include <cassert>

#include "ffglex/FFGLShader.h"

namespace orv::fx {

// All of them are unbound again and unit 0 made active when the scope ends, as a host expects.
class BoundTextures {
public:
    BoundTextures() = default;
    BoundTextures(const BoundTextures&) = delete;
    BoundTextures& operator=(const BoundTextures&) = delete;
    ~BoundTextures() {
        while (count_ > 0) {
            glActiveTexture(GL_TEXTURE0 + units_[--count_]);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
    }

    void Bind(ffglex::FFGLShader& program, GLuint unit, const char* sampler, GLuint texture) {
        assert(count_ < 16 && "more texture units than one draw binds");
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        program.Set(sampler, static_cast<int>(unit));
        units_[count_++] = unit;
    }

private:
    GLuint units_[16] = {};
    int count_ = 0;
};

}  // namespace orv::fx
