/*
 * Builds and runs the GL program behind the pass-through: a vertex shader that spans clip space
 * with four corners and derives texture coordinates from them, and a fragment shader that samples
 * the input. CreatePassThrough links the program and stores the corner strip in a vertex array.
 * DrawPassThrough binds the target, viewport and texture through scoped helpers and draws the
 * strip; ReleasePassThrough deletes what was made and zeroes the record.
 */
#include "PassThrough.h"

#include <GL/glew.h>

#include "ScopedGL.h"

namespace ffhost {
namespace {

// Corner (-1,-1) maps to uv (0,0) and corner (1,1) to uv (1,1).
const char* const kVertex = R"(#version 410 core
layout(location = 0) in vec2 corner;
out vec2 uv;
void main() {
    uv = corner * 0.5 + 0.5;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// maxUV limits sampling to the part of the texture the picture fills: a width of 640 in a texture
// 1024 wide gives 0.625.
const char* const kFragment = R"(#version 410 core
uniform sampler2D picture;
uniform vec2 maxUV;
in vec2 uv;
out vec4 colour;
void main() { colour = texture(picture, uv * maxUV); }
)";

GLuint CompileStage(GLenum stage, const char* text, std::string* error) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // On failure, the info log (at most 511 characters) goes into `error`, the shader is deleted
    // and 0 is returned.
    if (ok == GL_TRUE) return shader;
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    *error = std::string("the pass-through shader did not compile: ") + log;
    glDeleteShader(shader);
    return 0;
}

GLuint LinkProgram(std::string* error) {
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, kVertex, error);
    // The fragment stage is compiled only after the vertex stage succeeds, so `error` holds the
    // first failure.
    const GLuint fragment = vertex ? CompileStage(GL_FRAGMENT_SHADER, kFragment, error) : 0;
    if (fragment == 0) {
        if (vertex) glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Deleting right after linking is enough, since GL frees attached shaders only once the
    // program is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return program;
    *error = "the pass-through program did not link";
    glDeleteProgram(program);
    return 0;
}

}  // namespace

bool CreatePassThrough(PassThrough* pass, std::string* error) {
    *pass = {};
    pass->program = LinkProgram(error);
    if (pass->program == 0) return false;
    // Four corners in triangle-strip order cover the whole clip space with two triangles.
    const float corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    glGenVertexArrays(1, &pass->vertexArray);
    glGenBuffers(1, &pass->vertexBuffer);
    glBindVertexArray(pass->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, pass->vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    return true;
}

void DrawPassThrough(const PassThrough& pass, const host::InputTexture& input,
                     const host::OutputTarget& target) {
    host::ScopedFramebuffer framebuffer(target.framebuffer);
    host::ScopedViewport viewport(0, 0, static_cast<GLsizei>(target.width),
                                  static_cast<GLsizei>(target.height));
    host::ScopedTexture2D texture(input.texture);
    glUseProgram(pass.program);
    glUniform1i(glGetUniformLocation(pass.program, "picture"), 0);
    // Both ratios come from the picture's size over the texture's size, which the draw assumes to
    // be nonzero.
    glUniform2f(glGetUniformLocation(pass.program, "maxUV"),
                static_cast<float>(input.width) / static_cast<float>(input.hardwareWidth),
                static_cast<float>(input.height) / static_cast<float>(input.hardwareHeight));
    glBindVertexArray(pass.vertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The vertex array and program are unbound by hand, since the scoped helpers restore only the
    // framebuffer, viewport and texture.
    glBindVertexArray(0);
    glUseProgram(0);
}

void ReleasePassThrough(PassThrough* pass) {
    // Zero names are skipped, and the record is zeroed at the end, so releasing twice does nothing
    // the second time.
    if (pass->vertexBuffer) glDeleteBuffers(1, &pass->vertexBuffer);
    if (pass->vertexArray) glDeleteVertexArrays(1, &pass->vertexArray);
    if (pass->program) glDeleteProgram(pass->program);
    *pass = {};
}

}  // namespace ffhost
