// Two triangles over the whole viewport in one vertex array: per vertex (u, v, x, y, z), the
// position at attribute 0 and the texture coordinate at attribute 1, (0, 0) bottom-left.
#pragma once

#include <GL/glew.h>

namespace ffglex {

class FFGLScreenQuad {
public:
    FFGLScreenQuad() = default;
    ~FFGLScreenQuad();
    FFGLScreenQuad(const FFGLScreenQuad&) = delete;
    FFGLScreenQuad& operator=(const FFGLScreenQuad&) = delete;

    bool Initialise();
    void Draw() const;
    void Release();
    // The vertex array belongs to the context it was made on, `from`; the buffer is shared. Hands
    // the array over for deletion there and, when `remake`, makes one on the current context.
    // False when a new one was wanted and could not be made.
    bool MoveContext(void* from, bool remake);

private:
    bool MakeVertexArray();

    GLuint vertexArray_ = 0;
    GLuint vertexBuffer_ = 0;
};

}  // namespace ffglex
