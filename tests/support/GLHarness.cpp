/*
 * Wraps a GL context for shader tests: it builds programs from source, makes RGBA textures, draws
 * a screen quad through a program into new RGBA32F textures and reads them back as floats. Create
 * makes the context and the quad. Every program, texture and framebuffer made afterwards is
 * recorded and deleted by the destructor, which makes the context current first. Failures leave a
 * message in lastError_ and return 0 or an empty result. Each draw unbinds the framebuffer,
 * program and textures it bound, so calls can follow one another.
 */
#include "GLHarness.h"

#include <algorithm>

namespace testgl {
namespace {

// The plug-in's screen quad: six vertices of (u, v, x, y, z).
constexpr GLfloat kQuad[] = {
    0, 0, -1, -1, 0, 1, 0, 1, -1, 0, 1, 1, 1, 1, 0, 0, 0, -1, -1, 0, 1, 1, 1, 1, 0, 0, 1, -1, 1, 0,
};
// Twenty bytes per vertex: the texture coordinates sit at offset 0 and the position at offset 8.
constexpr GLsizei kQuadStride = 5 * sizeof(GLfloat);

std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one character, so data() has room even when the driver reports no log; c_str() then
    // cuts the copy at the first terminator, dropping the trailing null that the log length
    // counts.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return log.c_str();
}

std::string ProgramLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    return log.c_str();
}

GLuint CompileShader(GLenum stage, std::string_view text, std::string* error) {
    GLuint shader = glCreateShader(stage);
    const GLchar* source = text.data();
    // The length is passed, so the string_view need not end in a null.
    const GLint length = static_cast<GLint>(text.size());
    glShaderSource(shader, 1, &source, &length);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        *error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                 " shader failed to compile:\n" + ShaderLog(shader);
        // On failure the shader is deleted here and 0 returned, so callers only ever hold shaders
        // that compiled.
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

std::unique_ptr<GLHarness> GLHarness::Create(std::string* error) {
    std::unique_ptr<host::GLContext> context = host::GLContext::Create(error);
    if (!context) return nullptr;
    // Built before MakeQuad, so when Create returns null the harness's destructor still frees
    // whatever quad objects were made.
    std::unique_ptr<GLHarness> harness(new GLHarness(std::move(context)));
    if (!harness->MakeQuad()) {
        if (error) *error = "could not make the screen quad";
        return nullptr;
    }
    return harness;
}

GLHarness::GLHarness(std::unique_ptr<host::GLContext> context) : context_(std::move(context)) {}

GLHarness::~GLHarness() {
    // Made current first, so the deletions reach this context even if another was current.
    context_->MakeCurrent();
    for (GLuint program : programs_) glDeleteProgram(program);
    if (!framebuffers_.empty())
        glDeleteFramebuffers(static_cast<GLsizei>(framebuffers_.size()), framebuffers_.data());
    if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    // GL ignores name 0 in deletes, so a quad that was never made adds nothing here.
    glDeleteVertexArrays(1, &quadArray_);
    glDeleteBuffers(1, &quadBuffer_);
}

bool GLHarness::MakeQuad() {
    glGenVertexArrays(1, &quadArray_);
    glGenBuffers(1, &quadBuffer_);
    glBindVertexArray(quadArray_);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Attribute 0 reads three position floats after the two texture coordinates; attribute 1 reads
    // the two coordinates at offset 0.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kQuadStride,
                          reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kQuadStride, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Success is judged by the names alone; GL errors from the setup are not read.
    return quadArray_ != 0 && quadBuffer_ != 0;
}

GLuint GLHarness::BuildProgram(std::string_view vertexText, std::string_view fragmentText) {
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexText, &lastError_);
    if (vertex == 0) return 0;
    GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentText, &lastError_);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The shaders are only flagged for deletion here; GL frees them when the program they are
    // attached to is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        lastError_ = "program failed to link:\n" + ProgramLog(program);
        glDeleteProgram(program);
        return 0;
    }
    // Only linked programs are recorded for the destructor.
    programs_.push_back(program);
    return program;
}

Texture GLHarness::MakeTexture(int width, int height, GLenum internalFormat, GLenum type, const void* data) {
    Texture texture{0, width, height};
    glGenTextures(1, &texture.name);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    // Alignment 1 reads rows of any length tightly packed; 4, GL's default, is then put back for
    // later uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, GL_RGBA, type, data);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // One level only: with a linear minifying filter and no mipmaps, a higher max level would
    // leave the texture incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Recorded even when data is null, as for draw targets.
    textures_.push_back(texture.name);
    return texture;
}

Texture GLHarness::UploadFloat(int width, int height, const std::vector<float>& rgba) {
    // The data must hold exactly four values per texel: a 3 × 2 texture needs 24.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        lastError_ = "float upload: data does not match the size";
        return {};
    }
    return MakeTexture(width, height, GL_RGBA32F, GL_FLOAT, rgba.data());
}

Texture GLHarness::UploadRGBA8(int width, int height, const std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        lastError_ = "RGBA8 upload: data does not match the size";
        return {};
    }
    return MakeTexture(width, height, GL_RGBA8, GL_UNSIGNED_BYTE, rgba.data());
}

Texture GLHarness::Fill(int width, int height, float r, float g, float b, float a) {
    std::vector<float> rgba;
    // Repeats the four channels width × height times; a non-positive size is refused by
    // UploadFloat's check.
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {r, g, b, a});
    return UploadFloat(width, height, rgba);
}

bool GLHarness::SetUniforms(GLuint program, const std::vector<Uniform>& uniforms,
                            const std::vector<Sampler>& samplers) {
    for (const Uniform& uniform : uniforms) {
        // A negative location means the name is not an active uniform, for example one the
        // compiler dropped as unused; here that is an error rather than a silent no-op.
        const GLint location = glGetUniformLocation(program, uniform.name.c_str());
        if (location < 0) {
            lastError_ = "no active uniform '" + uniform.name + "'";
            return false;
        }
        const std::vector<float>& v = uniform.values;
        switch (v.size()) {
            case 1: glUniform1f(location, v[0]); break;
            case 2: glUniform2f(location, v[0], v[1]); break;
            case 3: glUniform3f(location, v[0], v[1], v[2]); break;
            case 4: glUniform4f(location, v[0], v[1], v[2], v[3]); break;
            default: lastError_ = "uniform '" + uniform.name + "' needs one to four values"; return false;
        }
    }
    for (size_t unit = 0; unit < samplers.size(); ++unit) {
        const GLint location = glGetUniformLocation(program, samplers[unit].name.c_str());
        if (location < 0) {
            lastError_ = "no active sampler '" + samplers[unit].name + "'";
            return false;
        }
        // Sampler i reads texture unit i, in list order.
        glUniform1i(location, static_cast<GLint>(unit));
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, samplers[unit].texture);
    }
    // Unit 0 is left active for the calls that follow.
    glActiveTexture(GL_TEXTURE0);
    return true;
}

Texture GLHarness::Draw(GLuint program, int width, int height, const std::vector<Uniform>& uniforms,
                        const std::vector<Sampler>& samplers) {
    const std::vector<Texture> outputs = DrawTargets(program, width, height, 1, uniforms, samplers);
    return outputs.empty() ? Texture{} : outputs.front();
}

std::vector<Texture> GLHarness::DrawTargets(GLuint program, int width, int height, int outputs,
                                            const std::vector<Uniform>& uniforms,
                                            const std::vector<Sampler>& samplers) {
    // At most eight colour outputs can be drawn into.
    if (program == 0 || width <= 0 || height <= 0 || outputs < 1 || outputs > 8) {
        lastError_ = "draw: no program, an empty size or no outputs";
        return {};
    }
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    // Recorded before the completeness check, so the framebuffer of a failed draw is still freed
    // by the destructor.
    framebuffers_.push_back(framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    std::vector<Texture> targets;
    std::vector<GLenum> attachments;
    for (int i = 0; i < outputs; ++i) {
        targets.push_back(MakeTexture(width, height, GL_RGBA32F, GL_FLOAT, nullptr));
        attachments.push_back(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachments.back(), GL_TEXTURE_2D, targets.back().name, 0);
    }
    // Fragment output i writes to attachment i.
    glDrawBuffers(outputs, attachments.data());
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        lastError_ = "draw: incomplete RGBA32F framebuffer";
        return {};
    }
    // The viewport matches the targets, so the quad covers every texel.
    glViewport(0, 0, width, height);
    glUseProgram(program);
    const bool ready = SetUniforms(program, uniforms, samplers);
    if (ready) {
        glBindVertexArray(quadArray_);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glBindVertexArray(0);
    }
    // The texture units are cleared and the program and framebuffer unbound even when the uniforms
    // failed.
    for (size_t unit = 0; unit < samplers.size(); ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Targets made before a uniform failure stay recorded and are freed with the harness.
    return ready ? targets : std::vector<Texture>{};
}

FloatImage GLHarness::Read(const Texture& texture) {
    FloatImage image{texture.width, texture.height, {}};
    // Four floats per texel, sized from the texture's recorded size, which must match its level 0.
    image.rgba.resize(static_cast<size_t>(texture.width) * texture.height * 4);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, image.rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return image;
}

std::vector<std::string> GLHarness::ActiveUniforms(GLuint program) {
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    std::vector<std::string> names;
    for (GLint i = 0; i < count; ++i) {
        GLchar name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
        names.emplace_back(name);
    }
    // Sorted so callers can compare lists whatever order the driver reports them in; names longer
    // than 255 characters are cut.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testgl
