// Test utility for GPU code: a headless GL context, programs built from vertex and fragment
// texts, textures uploaded from CPU arrays, and full-screen draws into RGBA32F targets whose
// floats can be read back. Every object it makes lives until the harness is destroyed.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GLContext.h"

namespace testgl {

// A texture the harness owns: an upload or the result of a draw.
struct Texture {
    GLuint name = 0;
    int width = 0;
    int height = 0;

    explicit operator bool() const { return name != 0; }
};

// Floats read back from a texture, RGBA per texel, rows from the bottom.
struct FloatImage {
    int width = 0;
    int height = 0;
    std::vector<float> rgba;

    // NaN outside the image, so a failed draw shows as a failed comparison, not a crash.
    float at(int x, int y, int channel) const {
        if (x < 0 || y < 0 || x >= width || y >= height || channel < 0 || channel > 3) {
            return std::numeric_limits<float>::quiet_NaN();
        }
        return rgba[(static_cast<size_t>(y) * width + x) * 4 + channel];
    }
};

// A float or vector uniform: one to four values select glUniform1f to glUniform4f.
struct Uniform {
    std::string name;
    std::vector<float> values;
};

// A sampler uniform and the texture for it; the i-th binding of a draw uses texture unit i.
struct Sampler {
    std::string name;
    GLuint texture = 0;
};

class GLHarness {
public:
    // Null on failure, with the reason in `error`.
    static std::unique_ptr<GLHarness> Create(std::string* error);
    ~GLHarness();
    GLHarness(const GLHarness&) = delete;
    GLHarness& operator=(const GLHarness&) = delete;

    // 0 on failure; LastError() holds the compile or link log.
    GLuint BuildProgram(std::string_view vertexText, std::string_view fragmentText);

    // Linear-filtered, edge-clamped textures (as the plug-in's targets). `rgba` holds
    // width x height x 4 values, rows from the bottom; an empty result on a size mismatch.
    Texture UploadFloat(int width, int height, const std::vector<float>& rgba);
    Texture UploadRGBA8(int width, int height, const std::vector<std::uint8_t>& rgba);
    // A width x height float texture filled with one colour.
    Texture Fill(int width, int height, float r, float g, float b, float a);

    // Draws the screen quad with `program` into a new RGBA32F target of the given size.
    // Fails (empty result, reason in LastError()) when a uniform or sampler name is not an
    // active uniform of the program, so a misspelt name cannot pass silently.
    Texture Draw(GLuint program, int width, int height, const std::vector<Uniform>& uniforms,
                 const std::vector<Sampler>& samplers);

    // The same into `outputs` new RGBA32F targets, one per colour attachment in order; empty on
    // failure.
    std::vector<Texture> DrawTargets(GLuint program, int width, int height, int outputs,
                                     const std::vector<Uniform>& uniforms,
                                     const std::vector<Sampler>& samplers);

    FloatImage Read(const Texture& texture);

    // Names of the program's active uniforms, sorted.
    std::vector<std::string> ActiveUniforms(GLuint program);

    const std::string& LastError() const { return lastError_; }
    host::GLContext& Context() { return *context_; }

private:
    explicit GLHarness(std::unique_ptr<host::GLContext> context);
    bool MakeQuad();
    Texture MakeTexture(int width, int height, GLenum internalFormat, GLenum type, const void* data);
    bool SetUniforms(GLuint program, const std::vector<Uniform>& uniforms,
                     const std::vector<Sampler>& samplers);

    std::unique_ptr<host::GLContext> context_;
    GLuint quadBuffer_ = 0;
    GLuint quadArray_ = 0;
    std::vector<GLuint> programs_;
    std::vector<GLuint> textures_;
    std::vector<GLuint> framebuffers_;
    std::string lastError_;
};

}  // namespace testgl
