/*
 * Builds and draws a full-viewport quad from one static vertex buffer and one vertex array. The
 * array points attribute 0 at each row's x, y, z and attribute 1 at its u, v. The buffer can be
 * used across a share group but the vertex array cannot, so MoveContext replaces only the array.
 * Release must run on the array's context before destruction.
 */
#include "ffglex/FFGLScreenQuad.h"

#include <cassert>
#include <cstdint>

#include "ffglex/ContextObjects.h"
#include "ffglex/ScopedBindings.h"

namespace ffglex {
namespace {

constexpr GLfloat kVertices[6][5] = {
    {0.0f, 0.0f, -1.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f, 0.0f},
    {0.0f, 0.0f, -1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f, 0.0f},  {0.0f, 1.0f, -1.0f, 1.0f, 0.0f},
};
constexpr GLsizei kStride = 5 * sizeof(GLfloat);

const void* Offset(std::uintptr_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace

FFGLScreenQuad::~FFGLScreenQuad() {
    assert(vertexArray_ == 0 && "screen quad still alive: Release was not called");
}

bool FFGLScreenQuad::Initialise() {
    // Starting with Release lets Initialise be called again without leaking the previous buffer
    // and array.
    Release();
    glGenBuffers(1, &vertexBuffer_);
    // The buffer name must exist before MakeVertexArray, which records it in the array's attribute
    // pointers; the buffer's data can be uploaded afterwards.
    if (vertexBuffer_ == 0 || !MakeVertexArray()) {
        Release();
        return false;
    }
    ScopedVBOBinding vbo(vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
    return true;
}

bool FFGLScreenQuad::MakeVertexArray() {
    glGenVertexArrays(1, &vertexArray_);
    if (vertexArray_ == 0) return false;
    ScopedVAOBinding vao(vertexArray_);
    ScopedVBOBinding vbo(vertexBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, Offset(2 * sizeof(GLfloat)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride, Offset(0));
    return true;
}

bool FFGLScreenQuad::MoveContext(void* from, bool remake) {
    DeleteOnContext(from, ContextObject::VertexArray, &vertexArray_, 1);
    vertexArray_ = 0;
    return !remake || vertexBuffer_ == 0 || MakeVertexArray();
}

void FFGLScreenQuad::Draw() const {
    ScopedVAOBinding vao(vertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void FFGLScreenQuad::Release() {
    if (vertexBuffer_ != 0) glDeleteBuffers(1, &vertexBuffer_);
    if (vertexArray_ != 0) glDeleteVertexArrays(1, &vertexArray_);
    vertexBuffer_ = 0;
    vertexArray_ = 0;
}

}  // namespace ffglex
