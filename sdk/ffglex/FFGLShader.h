// One GL program built through the shared program cache, with a per-program cache of uniform
// locations. Created and released only inside the host's GL calls.
#pragma once

#include <GL/glew.h>

#include <string>
#include <unordered_map>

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
    GLint FindUniform(const std::string& name);
    void Set(const std::string& name, float value);
    void Set(const std::string& name, int value);
    void Set(const std::string& name, float x, float y);
    void Set(const std::string& name, float x, float y, float z);
    void Set(const std::string& name, float x, float y, float z, float w);

private:
    GLuint program_ = 0;
    void* context_ = nullptr;
    std::unordered_map<std::string, GLint> locations_;
};

}  // namespace ffglex
