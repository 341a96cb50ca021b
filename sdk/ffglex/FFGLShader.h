// One GL program built through the shared program cache, with the record of its uniform locations
// filled once after linking. Created and released only inside the host's GL calls.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ffglex {

class FFGLShader {
public:
    FFGLShader() = default;
    ~FFGLShader();
    FFGLShader(const FFGLShader&) = delete;
    FFGLShader& operator=(const FFGLShader&) = delete;

    // Compiles and links (or adopts a cached program); writes the driver's message on failure.
    bool Compile(const std::string& vertex, const std::string& fragment);
    bool Compile(const std::string& vertex, const std::string& geometry, const std::string& fragment);
    void FreeGLResources();

    bool IsReady() const { return program_ != 0; }
    GLuint GetGLID() const { return program_; }

    void Use() const { glUseProgram(program_); }
    void Unuse() const { glUseProgram(0); }

    // -1 when the program has no active uniform of that name. A name its texts do not declare at
    // all is a misspelling in the caller: debug builds stop on it.
    GLint FindUniform(std::string_view name) const;
    // The active uniforms by name, sorted, as the record holds them.
    std::vector<std::string> UniformNames() const;
    void Set(std::string_view name, float value);
    void Set(std::string_view name, int value);
    void Set(std::string_view name, float x, float y);
    void Set(std::string_view name, float x, float y, float z);
    void Set(std::string_view name, float x, float y, float z, float w);

private:
    void RecordUniforms();
    GLint MissingUniform(std::string_view name) const;

    GLuint program_ = 0;
    void* context_ = nullptr;
    // Every active uniform with its location, sorted by name; arrays under their bare name.
    std::vector<std::pair<std::string, GLint>> locations_;
#ifndef NDEBUG
    // The stage texts, to tell a uniform the compiler dropped from a name nobody declared.
    std::string sourceTexts_;
#endif
};

}  // namespace ffglex
