/*
 * Compiles and links GLSL programs through a per-context cache and sets their uniforms by name.
 * Compile builds a key from the stage texts and reuses a cached program for the current context
 * when there is one. Otherwise it compiles each non-empty stage, links them, and adds the result
 * to the cache. Either way, RecordUniforms then stores a sorted name-to-location table that
 * FindUniform searches. FreeGLResources hands the program back to the cache with the context it
 * came from and must run before destruction.
 */
#include "ffglex/FFGLShader.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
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
    // The buffer holds at least one byte, so data() is a valid, zero-terminated string even when
    // the driver reports no log.
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    // When the text was joined from parts, the locations in the log are mapped back to part names
    // and lines through the markers in that text.
    WriteCompileMessage(std::string(prefix) + NameShaderParts(log.data(), text));
    glDeleteShader(shader);
    return 0;
}

GLuint LinkProgram(const std::vector<GLuint>& shaders) {
    GLuint program = glCreateProgram();
    for (GLuint shader : shaders) glAttachShader(program, shader);
    glLinkProgram(program);
    // Shaders are detached and deleted whether or not the link succeeds, so neither outcome leaves
    // a shader to clean up.
    for (GLuint shader : shaders) {
        glDetachShader(program, shader);
        glDeleteShader(shader);
    }
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) return program;

    char log[1024] = {};
    // The log is cut to 1023 characters, and the last byte stays zero so the buffer is always
    // terminated.
    glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
    WriteCompileMessage(std::string("Fragment Shader error: ") + log);
    glDeleteProgram(program);
    return 0;
}

#ifndef NDEBUG
bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Finds the name as a whole identifier anywhere in the text, for example "time" in "uniform float
// time;" but not in "uptime".
bool MentionsIdentifier(std::string_view text, std::string_view name) {
    for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || !IsIdentifierChar(text[at - 1])) &&
            (end == text.size() || !IsIdentifierChar(text[end])))
            return true;
    }
    return false;
}
#endif

// GL names an active array "name[0]"; callers set it by its bare name.
std::string BareName(const char* name) {
    std::string bare(name);
    const std::size_t bracket = bare.find('[');
    if (bracket != std::string::npos) bare.resize(bracket);
    return bare;
}

bool NameLess(const std::pair<std::string, GLint>& entry, std::string_view name) {
    return entry.first < name;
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
    // This check comes before FreeGLResources, so a call with an empty vertex or fragment text
    // returns false and keeps the previous program.
    if (vertex.empty() || fragment.empty()) return false;
    FreeGLResources();

    void* context = platform::CurrentGLContext();
    std::string key = ProgramCache::MakeKey(vertex, geometry, fragment);
#ifndef NDEBUG
    sourceTexts_ = vertex + geometry + fragment;
#endif
    // A nonzero name from the cache means this key was already linked on this context, so nothing
    // is compiled and only the uniform table is rebuilt.
    if (GLuint cached = ProgramCache::Instance().Acquire(context, key)) {
        program_ = cached;
        context_ = context;
        RecordUniforms();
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
        // A failing stage leads to deleting the shaders compiled before it; CompileStage has
        // already deleted the failing stage's own shader.
        if (shader == 0) return failed();
        shaders.push_back(shader);
    }

    GLuint program = LinkProgram(shaders);
    if (program == 0) return false;
    ProgramCache::Instance().Add(context, std::move(key), program);
    program_ = program;
    context_ = context;
    RecordUniforms();
    return true;
}

void FFGLShader::FreeGLResources() {
    // The program goes back with the context it was acquired or made on, which need not be the
    // current one.
    if (program_ != 0) ProgramCache::Instance().Release(context_, program_);
    program_ = 0;
    context_ = nullptr;
    locations_.clear();
#ifndef NDEBUG
    sourceTexts_.clear();
#endif
}

void FFGLShader::RecordUniforms() {
    locations_.clear();
    GLint count = 0;
    GLint longest = 0;
    glGetProgramiv(program_, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    // At least one byte, so the buffer is valid even when the driver reports a maximum length of
    // 0.
    std::vector<char> name(static_cast<std::size_t>(std::max(longest, 1)), '\0');
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program_, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), nullptr,
                           &size, &type, name.data());
        // Members of uniform blocks have no location of their own.
        const GLint location = glGetUniformLocation(program_, name.data());
        if (location >= 0) locations_.emplace_back(BareName(name.data()), location);
    }
    // Sorting by name lets FindUniform run a binary search with NameLess.
    std::sort(locations_.begin(), locations_.end());
}

GLint FFGLShader::FindUniform(std::string_view name) const {
    const auto found = std::lower_bound(locations_.begin(), locations_.end(), name, NameLess);
    if (found != locations_.end() && found->first == name) return found->second;
    return MissingUniform(name);
}

// A uniform the compiler dropped because this program never reads it is set harmlessly at -1.
GLint FFGLShader::MissingUniform([[maybe_unused]] std::string_view name) const {
#ifndef NDEBUG
    // In debug builds, a name missing from the table is fatal only when the source texts never
    // mention it as a whole identifier, which separates a misspelled name from one the compiler
    // dropped.
    if (program_ != 0 && !MentionsIdentifier(sourceTexts_, name)) {
        std::fprintf(stderr, "uniform \"%.*s\" is not declared by the program\n",
                     static_cast<int>(name.size()), name.data());
        assert(false && "uniform name the program does not declare");
    }
#endif
    return -1;
}

std::vector<std::string> FFGLShader::UniformNames() const {
    std::vector<std::string> names;
    names.reserve(locations_.size());
    for (const auto& entry : locations_) names.push_back(entry.first);
    return names;
}

// These set uniforms of the program in use; GL ignores location -1.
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
