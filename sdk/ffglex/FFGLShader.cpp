#include "ffglex/FFGLShader.h"

#include <cassert>
#include <vector>

#include "CompileMessage.h"
#include "Platform.h"
#include "ShaderParts.h"
#include "ffglex/ProgramCache.h"

namespace ffglex {
namespace {

// Compiles one stage; on failure writes "<prefix><driver log>", with the locations of a text
// joined from named parts given by part name and line, and returns 0.
GLuint CompileStage(GLenum stage, const std::string& text, const char* prefix) {
    GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE) return shader;

    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    WriteCompileMessage(std::string(prefix) + NameShaderParts(log.data(), text));
    glDeleteShader(shader);
    return 0;
}

GLuint LinkProgram(const std::vector<GLuint>& shaders) {
    GLuint program = glCreateProgram();
    for (GLuint shader : shaders) glAttachShader(program, shader);
    glLinkProgram(program);
    for (GLuint shader : shaders) {
        glDetachShader(program, shader);
        glDeleteShader(shader);
    }
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) return program;

    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
    WriteCompileMessage(std::string("Fragment Shader error: ") + log);
    glDeleteProgram(program);
    return 0;
}

}  // namespace

FFGLShader::~FFGLShader() {
    assert(program_ == 0 && "GL program still alive: FreeGLResources was not called");
}

bool FFGLShader::Compile(const std::string& vertex, const std::string& fragment) {
    return Compile(vertex, std::string(), fragment);
}

bool FFGLShader::Compile(const std::string& vertex, const std::string& geometry,
                         const std::string& fragment) {
    if (vertex.empty() || fragment.empty()) return false;
    FreeGLResources();

    void* context = platform::CurrentGLContext();
    std::string key = ProgramCache::MakeKey(vertex, geometry, fragment);
    if (GLuint cached = ProgramCache::Instance().Acquire(context, key)) {
        program_ = cached;
        context_ = context;
        return true;
    }

    std::vector<GLuint> shaders;
    auto failed = [&shaders] {
        for (GLuint shader : shaders) glDeleteShader(shader);
        return false;
    };
    const struct {
        GLenum stage;
        const std::string* text;
        const char* prefix;
    } stages[] = {
        {GL_VERTEX_SHADER, &vertex, "Vertex Shader error: "},
        {GL_GEOMETRY_SHADER, &geometry, "Geometry Shader error: "},
        {GL_FRAGMENT_SHADER, &fragment, "Fragment Shader error: "},
    };
    for (const auto& stage : stages) {
        if (stage.text->empty()) continue;
        GLuint shader = CompileStage(stage.stage, *stage.text, stage.prefix);
        if (shader == 0) return failed();
        shaders.push_back(shader);
    }

    GLuint program = LinkProgram(shaders);
    if (program == 0) return false;
    ProgramCache::Instance().Add(context, std::move(key), program);
    program_ = program;
    context_ = context;
    return true;
}

void FFGLShader::FreeGLResources() {
    if (program_ != 0) ProgramCache::Instance().Release(context_, program_);
    program_ = 0;
    context_ = nullptr;
    locations_.clear();
    nextGuess_ = 0;
}

GLint FFGLShader::FindUniform(std::string_view name) {
    if (program_ == 0) return -1;
    const std::size_t count = locations_.size();
    for (std::size_t tried = 0; tried < count; ++tried) {
        std::size_t i = nextGuess_ + tried;
        if (i >= count) i -= count;
        if (locations_[i].first == name) {
            nextGuess_ = i + 1;
            return locations_[i].second;
        }
    }
    std::string key(name);
    const GLint location = glGetUniformLocation(program_, key.c_str());
    locations_.emplace_back(std::move(key), location);
    nextGuess_ = locations_.size();
    return location;
}

// These set uniforms of the program in use; GL ignores location -1, so an unused name is harmless.
void FFGLShader::Set(std::string_view name, float value) { glUniform1f(FindUniform(name), value); }
void FFGLShader::Set(std::string_view name, int value) { glUniform1i(FindUniform(name), value); }
void FFGLShader::Set(std::string_view name, float x, float y) { glUniform2f(FindUniform(name), x, y); }
void FFGLShader::Set(std::string_view name, float x, float y, float z) {
    glUniform3f(FindUniform(name), x, y, z);
}
void FFGLShader::Set(std::string_view name, float x, float y, float z, float w) {
    glUniform4f(FindUniform(name), x, y, z, w);
}

}  // namespace ffglex
