// One GL program built through the shared program cache, with a per-program cache of uniform
// locations. Created and released only inside the host's GL calls.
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

    // -1 when the program has no active uniform of that name.
    GLint FindUniform(std::string_view name);
    void Set(std::string_view name, float value);
    void Set(std::string_view name, int value);
    void Set(std::string_view name, float x, float y);
    void Set(std::string_view name, float x, float y, float z);
    void Set(std::string_view name, float x, float y, float z, float w);

private:
    GLuint program_ = 0;
    void* context_ = nullptr;
    // Names in the order of their first lookup, with GL's answer (-1 included). A frame sets the
    // same names in the same order every time, so the entry after the last hit is tried first.
    std::vector<std::pair<std::string, GLint>> locations_;
    std::size_t nextGuess_ = 0;
};

}  // namespace ffglex
