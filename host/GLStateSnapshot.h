// The GL state an FFGL host checks around plug-in calls, captured from the current context, and
// a comparison that lists every difference in words.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace host {

struct GLStateSnapshot {
    // Bindings checked on every texture unit: 1D, 2D, 3D, 1D array, 2D array, rectangle, cube
    // map, cube map array, buffer, 2D multisample, 2D multisample array.
    static constexpr std::size_t kTextureTargets = 11;
    // Array, element array (of vertex array 0), uniform, draw indirect, pixel pack, pixel unpack,
    // transform feedback.
    static constexpr std::size_t kBufferTargets = 7;
    // Samples passed, any samples passed, any samples passed conservatively, time elapsed,
    // primitives generated.
    static constexpr std::size_t kQueryTargets = 5;

    unsigned int drawFramebuffer = 0;
    unsigned int readFramebuffer = 0;
    std::array<int, 4> viewport{};
    unsigned int program = 0;
    unsigned int activeTexture = 0;  // GL_TEXTUREi
    std::vector<std::array<unsigned int, kTextureTargets>> textureUnits;
    std::vector<unsigned int> samplers;  // the sampler object bound on each texture unit
    std::array<unsigned int, kBufferTargets> buffers{};
    unsigned int vertexArray = 0;

    bool blend = false;
    unsigned int blendEquationRGB = 0;
    unsigned int blendEquationAlpha = 0;
    unsigned int blendSourceRGB = 0;
    unsigned int blendDestinationRGB = 0;
    unsigned int blendSourceAlpha = 0;
    unsigned int blendDestinationAlpha = 0;

    bool depthTest = false;
    bool depthMask = false;
    unsigned int depthFunction = 0;
    std::array<bool, 4> colorMask{};

    bool cullFace = false;
    unsigned int frontFace = 0;
    unsigned int polygonMode = 0;

    bool scissorTest = false;
    std::array<int, 4> scissorBox{};

    bool stencilTest = false;
    bool rasterizerDiscard = false;
    bool framebufferSRGB = false;
    bool colorLogicOp = false;
    bool sampleAlphaToCoverage = false;
    bool polygonOffsetFill = false;

    // Where clip control exists (GL 4.5); elsewhere the fixed lower-left, -1..1 convention.
    unsigned int clipOrigin = 0x8CA1;     // GL_LOWER_LEFT
    unsigned int clipDepthMode = 0x935E;  // GL_NEGATIVE_ONE_TO_ONE
    bool sampleMask = false;
    unsigned int sampleMaskValue = 0;  // the first word
    bool sampleCoverage = false;
    float sampleCoverageValue = 0.0f;
    bool sampleCoverageInvert = false;
    // The query running on each target, 0 for none: a host may keep one running across a call.
    std::array<unsigned int, kQueryTargets> activeQueries{};

    // Reads the state of the current context, reusing this snapshot's storage. Leaves the context
    // exactly as it was.
    void Capture();
    static GLStateSnapshot Current();

    // The names shown in differences, in the order of the arrays above.
    static const char* TextureTargetName(std::size_t index);
    static const char* BufferTargetName(std::size_t index);
    static const char* QueryTargetName(std::size_t index);
};

// Appends one readable line per difference between the expected and the actual state, such as
// "current program: expected 0, found 3"; appends nothing when they are equal.
void AppendGLStateDifferences(const GLStateSnapshot& expected, const GLStateSnapshot& actual,
                              std::vector<std::string>* differences);
std::vector<std::string> GLStateDifferences(const GLStateSnapshot& expected, const GLStateSnapshot& actual);

}  // namespace host
