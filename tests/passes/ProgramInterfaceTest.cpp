// Every internal program links with the shared vertex program, records exactly the uniform names
// the frame pipeline sets and writes the attachments it draws into; a name no program text
// declares stops a debug build; copy and blit sample where they should.
#include "FrameworkPrograms.h"
#include "PassTest.h"
#include "ffglex/FFGLShader.h"

namespace passtest {
namespace {

struct ProgramInterface {
    const char* name;
    std::string_view fragment;
    std::vector<std::string> uniforms;                 // sorted
    std::vector<std::string> outputs = {"fragColor"};  // by colour attachment
    bool readsUV = true;  // false for a pass that addresses texels by fragment position alone
};

const std::vector<ProgramInterface>& Interfaces() {
    static const std::string resamplingStabiliser = orv::fx::ResamplingStabiliserText();
    static const std::vector<ProgramInterface> interfaces = {
        {"copy", orv::glsl::copy_frag, {"inputTexture", "maxUV"}},
        {"blit", orv::glsl::blit_frag, {"src"}},
        {"mask", orv::glsl::mask_frag, {"fieldTexel", "inputTexture", "lumaKey", "maskMode", "maxUV"}},
        {"blur", orv::glsl::blur_frag, {"dir", "passIndex", "src"}},
        {"input stabiliser",
         orv::glsl::input_stab_frag,
         {"amin", "inputTexture", "prevTex", "warm"},
         {"fragColor"},
         false},
        {"resampling input stabiliser",
         resamplingStabiliser,
         {"amin", "inputTexture", "maxUV", "prevTex", "warm"}},
        {"field stabiliser", orv::glsl::field_stab_frag, {"amin", "curTex", "prevTex", "warm"}},
        {"motion",
         orv::glsl::motion_frag,
         {"decay", "fieldTexel", "inputTexture", "maxUV", "prevTex", "sens", "warm"}},
        {"reveal history",
         orv::glsl::reveal_frag,
         {"curTex", "decay", "histTex", "prevTex", "texel", "thr", "warm"}},
        {"physics gradient",
         orv::glsl::physics_gradient_frag,
         {"dt", "fieldTex", "fieldTexel", "physVTex"},
         {"gradientOut"},
         false},
        {"physics",
         orv::glsl::physics_frag,
         {"dt", "fieldTex", "fieldTexel", "gradientTex", "inertia", "physTex", "physVTex", "warm"},
         {"springOut", "fieldOut"}},
        {"inertia prefilter", orv::glsl::inertia_frag, {"aspYX", "physTex"}},
    };
    return interfaces;
}

using ProgramInterfaceTest = PassTest;

TEST_F(ProgramInterfaceTest, ProgramsRecordExactlyTheirUniformsAndExposeTheQuadAttributes) {
    for (const ProgramInterface& expected : Interfaces()) {
        SCOPED_TRACE(expected.name);
        ffglex::FFGLShader shader;
        ASSERT_TRUE(shader.Compile(std::string(orv::glsl::fullscreen_vert), std::string(expected.fragment)));
        EXPECT_EQ(shader.UniformNames(), expected.uniforms);
        for (const std::string& name : expected.uniforms)
            EXPECT_EQ(shader.FindUniform(name), glGetUniformLocation(shader.GetGLID(), name.c_str())) << name;
        const GLuint program = shader.GetGLID();
        EXPECT_EQ(glGetAttribLocation(program, "vPosition"), 0);
        EXPECT_EQ(glGetAttribLocation(program, "vUV"), expected.readsUV ? 1 : -1);
        for (std::size_t i = 0; i < expected.outputs.size(); ++i)
            EXPECT_EQ(glGetFragDataLocation(program, expected.outputs[i].c_str()), static_cast<GLint>(i));
        shader.FreeGLResources();
    }
}

// A uniform the compiler dropped is set harmlessly; a name the texts never declare is a misspelt
// Set that would silently draw wrong, so a debug build stops on it.
TEST_F(ProgramInterfaceTest, AnUndeclaredUniformNameStopsADebugBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr const char* kFragment =
        "#version 410 core\nuniform float unused;\nuniform float gain;\nout vec4 fragColor;\n"
        "void main() { fragColor = vec4(gain); }\n";
    ffglex::FFGLShader shader;
    ASSERT_TRUE(shader.Compile(std::string(orv::glsl::fullscreen_vert), kFragment));
    shader.Use();
    EXPECT_EQ(shader.UniformNames(), std::vector<std::string>{"gain"});
    EXPECT_EQ(shader.FindUniform("unused"), -1);
    shader.Set("unused", 1.0f);
    EXPECT_DEBUG_DEATH(shader.Set("gian", 1.0f), "uniform \"gian\" is not declared");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    shader.Unuse();
    shader.FreeGLResources();
}

TEST_F(ProgramInterfaceTest, CopyReadsOnlyTheVisiblePartOfTheInput) {
    // An 8 x 8 allocation whose visible picture is the bottom-left 4 x 4.
    const auto input = FromFunction(8, 8, [](int x, int y) {
        return Colour{x / 8.0f, y / 8.0f, (x < 4 && y < 4) ? 1.0f : 0.0f, 1.0f};
    });
    const auto out =
        Run(Program(orv::glsl::copy_frag), 4, 4, {{"maxUV", {0.5f, 0.5f}}}, {{"inputTexture", input.name}});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_NEAR(out.at(x, y, 0), x / 8.0f, 1e-5f);
            EXPECT_NEAR(out.at(x, y, 1), y / 8.0f, 1e-5f);
            EXPECT_NEAR(out.at(x, y, 2), 1.0f, 1e-5f);
        }
    }
}

TEST_F(ProgramInterfaceTest, BlitStretchesTheWholeSource) {
    const auto source = FromFunction(2, 1, [](int x, int) { return Colour{x * 1.0f, 0.5f, 0.25f, 1.0f}; });
    const auto out = Run(Program(orv::glsl::blit_frag), 8, 2, {}, {{"src", source.name}});
    // Linear filtering: flat half a source texel from each edge, a ramp between the centres.
    EXPECT_NEAR(out.at(0, 0, 0), 0.0f, 1e-5f);
    EXPECT_NEAR(out.at(7, 1, 0), 1.0f, 1e-5f);
    EXPECT_NEAR(out.at(3, 0, 0), 0.375f, 1e-5f);
    EXPECT_NEAR(out.at(4, 0, 0), 0.625f, 1e-5f);
    EXPECT_NEAR(out.at(5, 1, 3), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace passtest
