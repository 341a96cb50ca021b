/*
 * Tests the host's GL state snapshot and contract check against one shared context. A fixture
 * links a small program and makes one texture, buffer, vertex array and framebuffer, so each case
 * has a non-zero name to bind. Current() reads the state, GLStateDifferences turns two snapshots
 * into readable lines, and GLContractCheck pairs CaptureBefore with CheckAfter around a call,
 * prefixing each line with the call's label. A fresh context must already meet the contract, and
 * each single change must yield exactly one line. The host's own framebuffer, viewport and draw
 * state must count as the expected state.
 */
#include <GL/glew.h>

#include <functional>

#include "FixtureShaders.h"
#include "GLStateContract.h"
#include "GLStateSnapshot.h"
#include "GLTestContext.h"

namespace {

// Compiles without reading the compile status; a shader that fails shows up later as the link
// failure that SetUp asserts on.
GLuint Compile(GLenum type, std::string_view text) {
    GLuint shader = glCreateShader(type);
    const char* source = text.data();
    const GLint length = GLint(text.size());
    // The explicit length lets the view's characters be passed without a terminating null.
    glShaderSource(shader, 1, &source, &length);
    glCompileShader(shader);
    return shader;
}

GLuint LinkFixtureProgram() {
    const GLuint vertex = Compile(GL_VERTEX_SHADER, fixture_glsl::fixture_quad_vert);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fixture_glsl::fixture_gain_frag);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Deleting after linking only flags the shaders; the linked program keeps working, and they
    // are freed together with it.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

class GLStateTest : public GLTest {
protected:
    // The shared context is made current first, then fresh object names are made; a failed link
    // stops the test before any case binds the program.
    void SetUp() override {
        GLTest::SetUp();
        glGenTextures(1, &texture_);
        glGenBuffers(1, &buffer_);
        glGenVertexArrays(1, &vertexArray_);
        glGenFramebuffers(1, &framebuffer_);
        program_ = LinkFixtureProgram();
        GLint linked = GL_FALSE;
        glGetProgramiv(program_, GL_LINK_STATUS, &linked);
        ASSERT_EQ(linked, GL_TRUE);
    }
    // Deleting a bound texture, buffer, vertex array or framebuffer also unbinds it in the current
    // context.
    void TearDown() override {
        glDeleteTextures(1, &texture_);
        glDeleteBuffers(1, &buffer_);
        glDeleteVertexArrays(1, &vertexArray_);
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteProgram(program_);
    }

    GLuint texture_ = 0, buffer_ = 0, vertexArray_ = 0, framebuffer_ = 0, program_ = 0;
};

TEST_F(GLStateTest, AFreshContextIsInTheContractState) {
    const host::GLStateSnapshot state = host::GLStateSnapshot::Current();
    host::GLStateSnapshot expected;
    // The expected state is derived from the captured one, so an empty difference list means a new
    // context already satisfies the contract.
    host::ContractStateAfterCall(state, &expected);
    EXPECT_EQ(host::GLStateDifferences(expected, state), std::vector<std::string>{});
    // The snapshot keeps one entry per combined texture image unit, so its unit checks cover every
    // unit the context has.
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    EXPECT_EQ(state.textureUnits.size(), std::size_t(units));
}

// Each change must show up as exactly one readable line, and undoing it must clear it.
TEST_F(GLStateTest, ReportsEachLeftoverChangeInWords) {
    // Each case makes one change and undoes it, and names the single line that the change must
    // produce.
    struct Case {
        std::function<void()> change;
        std::function<void()> undo;
        std::function<std::string()> expected;
    };
    // Object names appear in the lines as plain decimal numbers.
    const auto name = [](GLuint n) { return std::to_string(n); };
    // The sampler and the query exist only for this test and are deleted at its end.
    GLuint sampler = 0, query = 0;
    glGenSamplers(1, &sampler);
    glGenQueries(1, &query);
    std::vector<Case> cases = {
        {[&] { glUseProgram(program_); }, [] { glUseProgram(0); },
         [&] { return "current program: expected 0, found " + name(program_); }},
        {[&] {
             // Unit 0 is made active again below, so only the unit 2 array binding differs and the
             // active-unit line stays out of this case.
             glActiveTexture(GL_TEXTURE2);
             glBindTexture(GL_TEXTURE_2D_ARRAY, texture_);
             glActiveTexture(GL_TEXTURE0);
         },
         [] {
             // Clears the binding on the same unit it was made on, then returns to unit 0.
             glActiveTexture(GL_TEXTURE2);
             glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
             glActiveTexture(GL_TEXTURE0);
         },
         [&] { return "texture unit 2 2D array binding: expected 0, found " + name(texture_); }},
        {[] { glActiveTexture(GL_TEXTURE3); }, [] { glActiveTexture(GL_TEXTURE0); },
         [] { return std::string("active texture unit: expected GL_TEXTURE0, found GL_TEXTURE3"); }},
        {[] { glViewport(1, 2, 3, 4); }, [] {},
         [] { return std::string("viewport: expected (0, 0, 64, 32), found (1, 2, 3, 4)"); }},
        {[&] { glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_); },
         [] { glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0); },
         [&] { return "draw framebuffer: expected 0, found " + name(framebuffer_); }},
        {[&] { glBindBuffer(GL_UNIFORM_BUFFER, buffer_); }, [] { glBindBuffer(GL_UNIFORM_BUFFER, 0); },
         [&] { return "uniform buffer binding: expected 0, found " + name(buffer_); }},
        {[&] { glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer_); },
         [] { glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0); },
         [&] { return "element array (vertex array 0) buffer binding: expected 0, found " + name(buffer_); }},
        {[&] { glBindVertexArray(vertexArray_); }, [] { glBindVertexArray(0); },
         [&] { return "vertex array: expected 0, found " + name(vertexArray_); }},
        {[] { glBlendFuncSeparate(GL_SRC_ALPHA, GL_ZERO, GL_ONE, GL_ZERO); },
         [] { glBlendFunc(GL_ONE, GL_ZERO); },
         [] { return std::string("blend source RGB: expected GL_ONE, found GL_SRC_ALPHA"); }},
        {[] { glEnable(GL_BLEND); }, [] { glDisable(GL_BLEND); },
         [] { return std::string("blending: expected off, found on"); }},
        {[] { glDepthMask(GL_FALSE); }, [] { glDepthMask(GL_TRUE); },
         [] { return std::string("depth mask: expected on, found off"); }},
        {[] { glDepthFunc(GL_LEQUAL); }, [] { glDepthFunc(GL_LESS); },
         [] { return std::string("depth function: expected GL_LESS, found GL_LEQUAL"); }},
        {[] { glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE); },
         [] { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); },
         [] {
             // Exactly one channel is switched off, so the line lists all four channels with only
             // green changed.
             return std::string(
                 "colour mask (r, g, b, a): expected (on, on, on, on), found (on, off, on, on)");
         }},
        {[] { glFrontFace(GL_CW); }, [] { glFrontFace(GL_CCW); },
         [] { return std::string("front face: expected GL_CCW, found GL_CW"); }},
        {[] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }, [] { glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); },
         [] { return std::string("polygon mode: expected GL_FILL, found GL_LINE"); }},
        {[] { glEnable(GL_SCISSOR_TEST); }, [] { glDisable(GL_SCISSOR_TEST); },
         [] { return std::string("scissor test: expected off, found on"); }},
        {[] { glScissor(1, 2, 3, 4); }, [] { glScissor(0, 0, 64, 32); },
         [] { return std::string("scissor box: expected (0, 0, 64, 32), found (1, 2, 3, 4)"); }},
        {[] { glEnable(GL_STENCIL_TEST); }, [] { glDisable(GL_STENCIL_TEST); },
         [] { return std::string("stencil test: expected off, found on"); }},
        {[] { glEnable(GL_RASTERIZER_DISCARD); }, [] { glDisable(GL_RASTERIZER_DISCARD); },
         [] { return std::string("rasterizer discard: expected off, found on"); }},
        {[] { glEnable(GL_FRAMEBUFFER_SRGB); }, [] { glDisable(GL_FRAMEBUFFER_SRGB); },
         [] { return std::string("sRGB writes: expected off, found on"); }},
        {[] { glEnable(GL_COLOR_LOGIC_OP); }, [] { glDisable(GL_COLOR_LOGIC_OP); },
         [] { return std::string("colour logic op: expected off, found on"); }},
        {[] { glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE); }, [] { glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE); },
         [] { return std::string("alpha to coverage: expected off, found on"); }},
        {[] { glEnable(GL_POLYGON_OFFSET_FILL); }, [] { glDisable(GL_POLYGON_OFFSET_FILL); },
         [] { return std::string("polygon offset fill: expected off, found on"); }},
        {[&] { glBindSampler(4, sampler); }, [] { glBindSampler(4, 0); },
         [&] { return "texture unit 4 sampler binding: expected 0, found " + name(sampler); }},
        {[] { glEnable(GL_SAMPLE_MASK); }, [] { glDisable(GL_SAMPLE_MASK); },
         [] { return std::string("sample mask: expected off, found on"); }},
        {[] { glSampleMaski(0, 5); }, [] { glSampleMaski(0, ~0u); },
         [] { return std::string("sample mask value: expected 4294967295, found 5"); }},
        {[] { glEnable(GL_SAMPLE_COVERAGE); }, [] { glDisable(GL_SAMPLE_COVERAGE); },
         [] { return std::string("sample coverage: expected off, found on"); }},
        {[&] { glBeginQuery(GL_ANY_SAMPLES_PASSED, query); }, [] { glEndQuery(GL_ANY_SAMPLES_PASSED); },
         [&] { return "running any samples passed query: expected 0, found " + name(query); }},
    };
    // Clip control is core from GL 4.5 and otherwise needs the extension, so its case is added
    // only where the call exists.
    if (GLEW_VERSION_4_5 || GLEW_ARB_clip_control) {
        cases.push_back(
            {[] { glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE); },
             [] { glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE); },
             [] { return std::string("clip origin: expected GL_LOWER_LEFT, found GL_UPPER_LEFT"); }});
    }
    // A known 64 x 32 viewport and scissor give the fixed numbers in the viewport and scissor
    // lines; the scissor case's undo returns to exactly this box.
    glViewport(0, 0, 64, 32);
    glScissor(0, 0, 64, 32);
    // Every case is compared against this one baseline, so each undo must return the context
    // exactly to it.
    const host::GLStateSnapshot baseline = host::GLStateSnapshot::Current();
    for (const Case& c : cases) {
        c.change();
        const host::GLStateSnapshot changed = host::GLStateSnapshot::Current();
        // Exactly one line is expected: a change that disturbs a second piece of state, or one the
        // snapshot misses, fails here. For example, glBlendFuncSeparate(GL_SRC_ALPHA, GL_ZERO,
        // GL_ONE, GL_ZERO) keeps three of the four factors at their defaults, so only the source
        // RGB line appears.
        EXPECT_EQ(host::GLStateDifferences(baseline, changed), std::vector<std::string>{c.expected()});
        c.undo();
        // The viewport case has an empty undo, so the viewport is set back after every case; for
        // the other cases this call changes nothing.
        glViewport(0, 0, 64, 32);
        EXPECT_EQ(host::GLStateDifferences(baseline, host::GLStateSnapshot::Current()),
                  std::vector<std::string>{})
            << "after undoing: " << c.expected();
    }
    // The query case's undo ended the query, so it is no longer running when deleted.
    glDeleteSamplers(1, &sampler);
    glDeleteQueries(1, &query);
}

// The element-array binding of a non-zero vertex array is that array's own business.
TEST_F(GLStateTest, ElementArrayIsReadFromVertexArrayZero) {
    // Captured while vertex array 0 and unit 0 are bound, for the final comparison.
    const host::GLStateSnapshot baseline = host::GLStateSnapshot::Current();
    // With vertexArray_ bound, the element buffer binding below goes into that array's own state,
    // not into vertex array 0's.
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer_);
    // A non-default active unit lets the test check that capturing leaves the active unit as it
    // found it.
    glActiveTexture(GL_TEXTURE5);
    const host::GLStateSnapshot state = host::GLStateSnapshot::Current();
    // Index 1 of buffers is the element-array binding read from vertex array 0, which stays 0
    // here.
    EXPECT_EQ(state.buffers[1], 0u);
    EXPECT_EQ(state.vertexArray, vertexArray_);

    // Reads back the two bindings that capturing per-unit and vertex-array-0 state could have
    // switched.
    GLint boundArray = 0, activeUnit = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &boundArray);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    EXPECT_EQ(GLuint(boundArray), vertexArray_) << "capturing changed the bound vertex array";
    EXPECT_EQ(activeUnit, GL_TEXTURE5) << "capturing changed the active unit";
    glActiveTexture(GL_TEXTURE0);
    // Unbinding the array hides its element buffer again, so the snapshot must match the baseline.
    glBindVertexArray(0);
    EXPECT_EQ(host::GLStateDifferences(baseline, host::GLStateSnapshot::Current()),
              std::vector<std::string>{});
}

TEST_F(GLStateTest, ContractCheckKeepsTheHostsFramebufferAndViewport) {
    // Models a host drawing into its own framebuffer with its own viewport; the check must treat
    // these as the expected state, not 0 and the defaults.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, 20, 10);
    host::GLContractCheck check;
    std::vector<std::string> violations;

    // CaptureBefore and CheckAfter come in pairs; each CheckAfter compares against the latest
    // capture.
    check.CaptureBefore();
    EXPECT_TRUE(check.CheckAfter("clean call", &violations));
    EXPECT_TRUE(violations.empty());

    check.CaptureBefore();
    // Binding GL_FRAMEBUFFER sets both the draw and read bindings, so this one call produces two
    // lines.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_CULL_FACE);
    EXPECT_FALSE(check.CheckAfter("messy call", &violations));
    // Each line carries the call's label, and the lines come in this order.
    const std::vector<std::string> expected = {
        "messy call: draw framebuffer: expected " + std::to_string(framebuffer_) + ", found 0",
        "messy call: read framebuffer: expected " + std::to_string(framebuffer_) + ", found 0",
        "messy call: face culling: expected off, found on",
    };
    EXPECT_EQ(violations, expected);
    // Culling is turned off again; the framebuffer binding stays 0 after this test.
    glDisable(GL_CULL_FACE);
}

// A host's own blending, culling or colour mask must come back as it was, not reset to defaults.
TEST_F(GLStateTest, ContractCheckWantsTheHostsOwnDrawStateBack) {
    // Gives the host a draw state that differs from the GL defaults in blending, its factors,
    // culling and the colour mask.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    host::GLContractCheck check;
    std::vector<std::string> violations;

    check.CaptureBefore();
    EXPECT_TRUE(check.CheckAfter("call that keeps it", &violations));
    EXPECT_TRUE(violations.empty());

    check.CaptureBefore();
    glDisable(GL_BLEND);
    // glBlendFunc sets the RGB and alpha factors together, so both destination lines appear; the
    // source factor stays GL_ONE and produces no line.
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    EXPECT_FALSE(check.CheckAfter("call that resets it", &violations));
    const std::vector<std::string> expected = {
        "call that resets it: blending: expected on, found off",
        "call that resets it: blend destination RGB: expected GL_ONE_MINUS_SRC_ALPHA, found GL_ZERO",
        "call that resets it: blend destination alpha: expected GL_ONE_MINUS_SRC_ALPHA, found GL_ZERO",
        "call that resets it: colour mask (r, g, b, a): expected (on, on, on, off), found (on, on, on, on)",
        "call that resets it: face culling: expected on, found off",
    };
    // The reset above also leaves these four states at their GL defaults in the shared context.
    EXPECT_EQ(violations, expected);
}

}  // namespace
