/*
 * Records the part of GL state that the host checks into a GLStateSnapshot, and turns the
 * differences between two snapshots into readable lines of the form "<what>: expected X, found Y".
 * Capture reads the bindings first, then the toggles, the blend, depth, cull and scissor state,
 * the sample state and the running queries. Along the way it briefly changes the active texture
 * unit and the vertex array binding, and restores both before it returns. Table order in the
 * arrays below defines the indices used by the snapshot's arrays and by the *TargetName functions.
 * A context must be current and GLEW loaded.
 */
#include "GLStateSnapshot.h"

#include <GL/glew.h>

#include <cstdio>
#include <type_traits>

namespace host {
namespace {

// Pairs a glGet enum with the label used in difference reports.
struct NamedEnum {
    GLenum value;
    const char* name;
};

// Index t here is slot t in each textureUnits entry and the index TextureTargetName takes.
constexpr std::array<NamedEnum, GLStateSnapshot::kTextureTargets> kTextureBindings{{
    {GL_TEXTURE_BINDING_1D, "1D"},
    {GL_TEXTURE_BINDING_2D, "2D"},
    {GL_TEXTURE_BINDING_3D, "3D"},
    {GL_TEXTURE_BINDING_1D_ARRAY, "1D array"},
    {GL_TEXTURE_BINDING_2D_ARRAY, "2D array"},
    {GL_TEXTURE_BINDING_RECTANGLE, "rectangle"},
    {GL_TEXTURE_BINDING_CUBE_MAP, "cube map"},
    {GL_TEXTURE_BINDING_CUBE_MAP_ARRAY, "cube map array"},
    {GL_TEXTURE_BINDING_BUFFER, "buffer"},
    {GL_TEXTURE_BINDING_2D_MULTISAMPLE, "2D multisample"},
    {GL_TEXTURE_BINDING_2D_MULTISAMPLE_ARRAY, "2D multisample array"},
}};

constexpr std::array<NamedEnum, GLStateSnapshot::kBufferTargets> kBufferBindings{{
    {GL_ARRAY_BUFFER_BINDING, "array"},
    {GL_ELEMENT_ARRAY_BUFFER_BINDING, "element array (vertex array 0)"},
    {GL_UNIFORM_BUFFER_BINDING, "uniform"},
    {GL_DRAW_INDIRECT_BUFFER_BINDING, "draw indirect"},
    {GL_PIXEL_PACK_BUFFER_BINDING, "pixel pack"},
    {GL_PIXEL_UNPACK_BUFFER_BINDING, "pixel unpack"},
    {GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, "transform feedback"},
}};
// Must stay equal to the position of GL_ELEMENT_ARRAY_BUFFER_BINDING in kBufferBindings, which
// CaptureBuffers treats differently.
constexpr std::size_t kElementArrayIndex = 1;

constexpr std::array<NamedEnum, GLStateSnapshot::kQueryTargets> kQueryTargetNames{{
    {GL_SAMPLES_PASSED, "samples passed"},
    {GL_ANY_SAMPLES_PASSED, "any samples passed"},
    {GL_ANY_SAMPLES_PASSED_CONSERVATIVE, "any samples passed conservative"},
    {GL_TIME_ELAPSED, "time elapsed"},
    {GL_PRIMITIVES_GENERATED, "primitives generated"},
}};
// Position of GL_ANY_SAMPLES_PASSED_CONSERVATIVE in kQueryTargetNames, the one target
// CaptureActiveQueries may skip.
constexpr std::size_t kConservativeIndex = 2;

// Names for the values of blend, depth, winding, polygon-mode and clip-control state; EnumText
// searches this table in order and prints any value missing from it in hex.
constexpr NamedEnum kEnumNames[] = {
    {GL_FUNC_ADD, "GL_FUNC_ADD"},
    {GL_FUNC_SUBTRACT, "GL_FUNC_SUBTRACT"},
    {GL_FUNC_REVERSE_SUBTRACT, "GL_FUNC_REVERSE_SUBTRACT"},
    {GL_MIN, "GL_MIN"},
    {GL_MAX, "GL_MAX"},
    {GL_ZERO, "GL_ZERO"},
    {GL_ONE, "GL_ONE"},
    {GL_SRC_COLOR, "GL_SRC_COLOR"},
    {GL_ONE_MINUS_SRC_COLOR, "GL_ONE_MINUS_SRC_COLOR"},
    {GL_SRC_ALPHA, "GL_SRC_ALPHA"},
    {GL_ONE_MINUS_SRC_ALPHA, "GL_ONE_MINUS_SRC_ALPHA"},
    {GL_DST_ALPHA, "GL_DST_ALPHA"},
    {GL_ONE_MINUS_DST_ALPHA, "GL_ONE_MINUS_DST_ALPHA"},
    {GL_DST_COLOR, "GL_DST_COLOR"},
    {GL_ONE_MINUS_DST_COLOR, "GL_ONE_MINUS_DST_COLOR"},
    {GL_SRC_ALPHA_SATURATE, "GL_SRC_ALPHA_SATURATE"},
    {GL_CONSTANT_COLOR, "GL_CONSTANT_COLOR"},
    {GL_ONE_MINUS_CONSTANT_COLOR, "GL_ONE_MINUS_CONSTANT_COLOR"},
    {GL_CONSTANT_ALPHA, "GL_CONSTANT_ALPHA"},
    {GL_ONE_MINUS_CONSTANT_ALPHA, "GL_ONE_MINUS_CONSTANT_ALPHA"},
    {GL_NEVER, "GL_NEVER"},
    {GL_LESS, "GL_LESS"},
    {GL_EQUAL, "GL_EQUAL"},
    {GL_LEQUAL, "GL_LEQUAL"},
    {GL_GREATER, "GL_GREATER"},
    {GL_NOTEQUAL, "GL_NOTEQUAL"},
    {GL_GEQUAL, "GL_GEQUAL"},
    {GL_ALWAYS, "GL_ALWAYS"},
    {GL_CW, "GL_CW"},
    {GL_CCW, "GL_CCW"},
    {GL_POINT, "GL_POINT"},
    {GL_LINE, "GL_LINE"},
    {GL_FILL, "GL_FILL"},
    {GL_LOWER_LEFT, "GL_LOWER_LEFT"},
    {GL_UPPER_LEFT, "GL_UPPER_LEFT"},
    {GL_NEGATIVE_ONE_TO_ONE, "GL_NEGATIVE_ONE_TO_ONE"},
    {GL_ZERO_TO_ONE, "GL_ZERO_TO_ONE"},
};

// Names and enums are never negative, so casting the signed GLint loses nothing.
unsigned int GetUnsigned(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return static_cast<unsigned int>(value);
}

// Runs one pass per unit, for example 192 units × 11 targets plus a sampler query each. It depends
// on activeTexture having been read first, because the last line restores that value.
void CaptureTextureUnits(GLStateSnapshot* state) {
    const unsigned int unitCount = GetUnsigned(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    // resize keeps the existing storage, so repeated captures with the same unit count do not
    // reallocate. textureUnits and samplers are always given the same length here.
    state->textureUnits.resize(unitCount);
    state->samplers.resize(unitCount);
    for (unsigned int unit = 0; unit < unitCount; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        for (std::size_t t = 0; t < kTextureBindings.size(); ++t) {
            state->textureUnits[unit][t] = GetUnsigned(kTextureBindings[t].value);
        }
        state->samplers[unit] = GetUnsigned(GL_SAMPLER_BINDING);
    }
    glActiveTexture(state->activeTexture);
}

// The element-array binding belongs to the bound vertex array; the contract is about vertex
// array 0's, so look at that one and put the caller's vertex array back.
void CaptureBuffers(GLStateSnapshot* state) {
    // The element-array slot is skipped in this loop and filled below, with vertex array 0 bound.
    for (std::size_t b = 0; b < kBufferBindings.size(); ++b) {
        if (b != kElementArrayIndex) state->buffers[b] = GetUnsigned(kBufferBindings[b].value);
    }
    // Depends on vertexArray having been read first. The bind is skipped when 0 is already bound,
    // and the caller's vertex array is put back afterwards.
    if (state->vertexArray != 0) glBindVertexArray(0);
    state->buffers[kElementArrayIndex] = GetUnsigned(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    if (state->vertexArray != 0) glBindVertexArray(state->vertexArray);
}

void CaptureSampleState(GLStateSnapshot* state) {
    // Without clip control, clipOrigin and clipDepthMode keep whatever values the snapshot already
    // held.
    if (GLEW_VERSION_4_5 || GLEW_ARB_clip_control) {
        state->clipOrigin = GetUnsigned(GL_CLIP_ORIGIN);
        state->clipDepthMode = GetUnsigned(GL_CLIP_DEPTH_MODE);
    }
    state->sampleMask = glIsEnabled(GL_SAMPLE_MASK) == GL_TRUE;
    GLint maskWord = 0;
    // Word 0 of the sample mask only, which covers samples 0 to 31.
    glGetIntegeri_v(GL_SAMPLE_MASK_VALUE, 0, &maskWord);
    state->sampleMaskValue = static_cast<unsigned int>(maskWord);
    state->sampleCoverage = glIsEnabled(GL_SAMPLE_COVERAGE) == GL_TRUE;
    glGetFloatv(GL_SAMPLE_COVERAGE_VALUE, &state->sampleCoverageValue);
    GLboolean invert = GL_FALSE;
    glGetBooleanv(GL_SAMPLE_COVERAGE_INVERT, &invert);
    state->sampleCoverageInvert = invert == GL_TRUE;
}

// The conservative kind came with GL 4.3; asking for it before would raise an error.
void CaptureActiveQueries(GLStateSnapshot* state) {
    const bool conservative = GLEW_VERSION_4_3 || GLEW_ARB_ES3_compatibility;
    for (std::size_t q = 0; q < kQueryTargetNames.size(); ++q) {
        GLint current = 0;
        // When the conservative target is unavailable, `current` stays 0 and the slot reads as no
        // running query.
        if (q != kConservativeIndex || conservative)
            glGetQueryiv(kQueryTargetNames[q].value, GL_CURRENT_QUERY, &current);
        state->activeQueries[q] = static_cast<unsigned int>(current);
    }
}

// Unknown values are printed as at least four hex digits, so 5 becomes "0x0005".
std::string EnumText(unsigned int value) {
    for (const NamedEnum& known : kEnumNames) {
        if (known.value == value) return known.name;
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

std::string TextureUnitText(unsigned int value) {
    // GL_TEXTURE0 + 3 prints as "GL_TEXTURE3"; a value outside the first 1024 units falls back to
    // EnumText.
    if (value >= GL_TEXTURE0 && value < GL_TEXTURE0 + 1024)
        return "GL_TEXTURE" + std::to_string(value - GL_TEXTURE0);
    return EnumText(value);
}

std::string BoolText(bool value) { return value ? "on" : "off"; }

// A viewport of {0, 0, 1920, 1080} prints as "(0, 0, 1920, 1080)", and a colour mask as, for
// example, "(on, on, on, off)".
template <typename T, std::size_t N>
std::string ListText(const std::array<T, N>& values) {
    std::string text = "(";
    for (std::size_t i = 0; i < N; ++i) {
        if (i) text += ", ";
        if constexpr (std::is_same_v<T, bool>) {
            text += BoolText(values[i]);
        } else {
            text += std::to_string(values[i]);
        }
    }
    return text + ")";
}

void Report(std::vector<std::string>* out, const std::string& what, const std::string& expected,
            const std::string& actual) {
    out->push_back(what + ": expected " + expected + ", found " + actual);
}

// Builds no text unless the values differ: the contract check runs after every plug-in call.
template <typename T, typename Format>
void Compare(std::vector<std::string>* out, const char* what, const T& expected, const T& actual,
             Format format) {
    // Needs only operator==, so std::array values compare element by element and floats compare
    // exactly.
    if (!(expected == actual)) Report(out, what, format(expected), format(actual));
}

std::string NameText(unsigned int name) { return std::to_string(name); }

void CompareTextureUnits(const GLStateSnapshot& expected, const GLStateSnapshot& actual,
                         std::vector<std::string>* out) {
    // When the unit counts differ, that single line is reported and the per-unit comparison is
    // skipped, since the indices would not line up.
    if (expected.textureUnits.size() != actual.textureUnits.size()) {
        Report(out, "number of texture units", std::to_string(expected.textureUnits.size()),
               std::to_string(actual.textureUnits.size()));
        return;
    }
    for (std::size_t unit = 0; unit < actual.textureUnits.size(); ++unit) {
        for (std::size_t t = 0; t < GLStateSnapshot::kTextureTargets; ++t) {
            const unsigned int want = expected.textureUnits[unit][t];
            const unsigned int found = actual.textureUnits[unit][t];
            if (want == found) continue;
            Report(out, "texture unit " + std::to_string(unit) + " " + kTextureBindings[t].name + " binding",
                   NameText(want), NameText(found));
        }
        // samplers is indexed by the same unit, which is valid because CaptureTextureUnits sizes
        // both vectors alike.
        if (expected.samplers[unit] != actual.samplers[unit]) {
            Report(out, "texture unit " + std::to_string(unit) + " sampler binding",
                   NameText(expected.samplers[unit]), NameText(actual.samplers[unit]));
        }
    }
}

}  // namespace

// Order matters here: activeTexture and vertexArray must be read before CaptureTextureUnits and
// CaptureBuffers, which change those bindings and restore them from the stored values.
void GLStateSnapshot::Capture() {
    drawFramebuffer = GetUnsigned(GL_DRAW_FRAMEBUFFER_BINDING);
    readFramebuffer = GetUnsigned(GL_READ_FRAMEBUFFER_BINDING);
    // Four ints: x, y, width, height.
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    program = GetUnsigned(GL_CURRENT_PROGRAM);
    activeTexture = GetUnsigned(GL_ACTIVE_TEXTURE);
    vertexArray = GetUnsigned(GL_VERTEX_ARRAY_BINDING);
    CaptureTextureUnits(this);
    CaptureBuffers(this);

    blend = glIsEnabled(GL_BLEND) == GL_TRUE;
    blendEquationRGB = GetUnsigned(GL_BLEND_EQUATION_RGB);
    blendEquationAlpha = GetUnsigned(GL_BLEND_EQUATION_ALPHA);
    blendSourceRGB = GetUnsigned(GL_BLEND_SRC_RGB);
    blendDestinationRGB = GetUnsigned(GL_BLEND_DST_RGB);
    blendSourceAlpha = GetUnsigned(GL_BLEND_SRC_ALPHA);
    blendDestinationAlpha = GetUnsigned(GL_BLEND_DST_ALPHA);

    depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    depthMask = mask == GL_TRUE;
    depthFunction = GetUnsigned(GL_DEPTH_FUNC);
    std::array<GLboolean, 4> colorMasks{};
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMasks.data());
    for (std::size_t i = 0; i < colorMask.size(); ++i) colorMask[i] = colorMasks[i] == GL_TRUE;

    cullFace = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    frontFace = GetUnsigned(GL_FRONT_FACE);
    // Some drivers answer front and back modes; core contexts only set both together.
    std::array<GLint, 2> polygonModes{};
    glGetIntegerv(GL_POLYGON_MODE, polygonModes.data());
    polygonMode = static_cast<unsigned int>(polygonModes[0]);

    scissorTest = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox.data());

    stencilTest = glIsEnabled(GL_STENCIL_TEST) == GL_TRUE;
    rasterizerDiscard = glIsEnabled(GL_RASTERIZER_DISCARD) == GL_TRUE;
    framebufferSRGB = glIsEnabled(GL_FRAMEBUFFER_SRGB) == GL_TRUE;
    colorLogicOp = glIsEnabled(GL_COLOR_LOGIC_OP) == GL_TRUE;
    sampleAlphaToCoverage = glIsEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE) == GL_TRUE;
    polygonOffsetFill = glIsEnabled(GL_POLYGON_OFFSET_FILL) == GL_TRUE;
    CaptureSampleState(this);
    CaptureActiveQueries(this);
}

// Builds a fresh snapshot each time, so its vectors are newly allocated, unlike calling Capture on
// a snapshot that is kept and reused.
GLStateSnapshot GLStateSnapshot::Current() {
    GLStateSnapshot state;
    state.Capture();
    return state;
}

// An out-of-range index yields "?" instead of reading past the table.
const char* GLStateSnapshot::TextureTargetName(std::size_t index) {
    return index < kTextureBindings.size() ? kTextureBindings[index].name : "?";
}

const char* GLStateSnapshot::BufferTargetName(std::size_t index) {
    return index < kBufferBindings.size() ? kBufferBindings[index].name : "?";
}

const char* GLStateSnapshot::QueryTargetName(std::size_t index) {
    return index < kQueryTargetNames.size() ? kQueryTargetNames[index].name : "?";
}

void AppendGLStateDifferences(const GLStateSnapshot& expected, const GLStateSnapshot& actual,
                              std::vector<std::string>* out) {
    // A null `out` makes this a no-op.
    if (!out) return;
    Compare(out, "draw framebuffer", expected.drawFramebuffer, actual.drawFramebuffer, NameText);
    Compare(out, "read framebuffer", expected.readFramebuffer, actual.readFramebuffer, NameText);
    Compare(out, "viewport", expected.viewport, actual.viewport, ListText<int, 4>);
    Compare(out, "current program", expected.program, actual.program, NameText);
    Compare(out, "active texture unit", expected.activeTexture, actual.activeTexture, TextureUnitText);
    CompareTextureUnits(expected, actual, out);
    for (std::size_t b = 0; b < GLStateSnapshot::kBufferTargets; ++b) {
        if (expected.buffers[b] == actual.buffers[b]) continue;
        // The label comes from the buffer table, so the element-array slot reads "element array
        // (vertex array 0) buffer binding".
        Report(out, std::string(kBufferBindings[b].name) + " buffer binding", NameText(expected.buffers[b]),
               NameText(actual.buffers[b]));
    }
    Compare(out, "vertex array", expected.vertexArray, actual.vertexArray, NameText);

    Compare(out, "blending", expected.blend, actual.blend, BoolText);
    Compare(out, "blend equation RGB", expected.blendEquationRGB, actual.blendEquationRGB, EnumText);
    Compare(out, "blend equation alpha", expected.blendEquationAlpha, actual.blendEquationAlpha, EnumText);
    Compare(out, "blend source RGB", expected.blendSourceRGB, actual.blendSourceRGB, EnumText);
    Compare(out, "blend destination RGB", expected.blendDestinationRGB, actual.blendDestinationRGB, EnumText);
    Compare(out, "blend source alpha", expected.blendSourceAlpha, actual.blendSourceAlpha, EnumText);
    Compare(out, "blend destination alpha", expected.blendDestinationAlpha, actual.blendDestinationAlpha,
            EnumText);

    Compare(out, "depth test", expected.depthTest, actual.depthTest, BoolText);
    Compare(out, "depth mask", expected.depthMask, actual.depthMask, BoolText);
    Compare(out, "depth function", expected.depthFunction, actual.depthFunction, EnumText);
    Compare(out, "colour mask (r, g, b, a)", expected.colorMask, actual.colorMask, ListText<bool, 4>);

    Compare(out, "face culling", expected.cullFace, actual.cullFace, BoolText);
    Compare(out, "front face", expected.frontFace, actual.frontFace, EnumText);
    Compare(out, "polygon mode", expected.polygonMode, actual.polygonMode, EnumText);

    Compare(out, "scissor test", expected.scissorTest, actual.scissorTest, BoolText);
    Compare(out, "scissor box", expected.scissorBox, actual.scissorBox, ListText<int, 4>);

    Compare(out, "stencil test", expected.stencilTest, actual.stencilTest, BoolText);
    Compare(out, "rasterizer discard", expected.rasterizerDiscard, actual.rasterizerDiscard, BoolText);
    Compare(out, "sRGB writes", expected.framebufferSRGB, actual.framebufferSRGB, BoolText);
    Compare(out, "colour logic op", expected.colorLogicOp, actual.colorLogicOp, BoolText);
    Compare(out, "alpha to coverage", expected.sampleAlphaToCoverage, actual.sampleAlphaToCoverage, BoolText);
    Compare(out, "polygon offset fill", expected.polygonOffsetFill, actual.polygonOffsetFill, BoolText);

    Compare(out, "clip origin", expected.clipOrigin, actual.clipOrigin, EnumText);
    Compare(out, "clip depth mode", expected.clipDepthMode, actual.clipDepthMode, EnumText);
    Compare(out, "sample mask", expected.sampleMask, actual.sampleMask, BoolText);
    Compare(out, "sample mask value", expected.sampleMaskValue, actual.sampleMaskValue, NameText);
    Compare(out, "sample coverage", expected.sampleCoverage, actual.sampleCoverage, BoolText);
    Compare(out, "sample coverage value", expected.sampleCoverageValue, actual.sampleCoverageValue,
            [](float value) { return std::to_string(value); });
    Compare(out, "sample coverage invert", expected.sampleCoverageInvert, actual.sampleCoverageInvert,
            BoolText);
    for (std::size_t q = 0; q < GLStateSnapshot::kQueryTargets; ++q) {
        if (expected.activeQueries[q] == actual.activeQueries[q]) continue;
        // A query name left running, or one the plug-in began or ended, shows as a change in the
        // current query name for that target.
        Report(out, std::string("running ") + kQueryTargetNames[q].name + " query",
               NameText(expected.activeQueries[q]), NameText(actual.activeQueries[q]));
    }
}

// Collects into a fresh vector, which is empty when the two snapshots match.
std::vector<std::string> GLStateDifferences(const GLStateSnapshot& expected, const GLStateSnapshot& actual) {
    std::vector<std::string> differences;
    AppendGLStateDifferences(expected, actual, &differences);
    return differences;
}

}  // namespace host
