// Offline compile checks of the assembled programs with the reference GLSL front end, at the
// version hosts on macOS offer (4.10 core): no GL context needed.
#include <gtest/gtest.h>

#include <string>

#include "EffectPrograms.h"
#include "LibraryShaders.h"
#include "OfflineValidator.h"

namespace {

// A small effect without bodyVel or inertia in its text, so it gets the generic displacement.
constexpr const char* kPlainEffect = R"(
void main()
{
    vec2 uv = i_uv / maxUV;
    fragColor = safePM(outPM(srcRGB(uv), maskAt(uv)));
}
)";

constexpr const char* kSideEffect = R"(
vec4 fxPre(vec2 uv) { return vec4(fbm3(vec3(uv * 4.0, time)), vnoise(uv), 0.0, 1.0); }
vec4 fxState(vec2 uv) { return stateAt(uv) * exp(-stateDt) + preCell(uv) + echoAt(1, uv) * 0.0; }
void main() { fragColor = preAt(fxUV / maxUV); }
)";

// Names that contain i_uv and a main mentioned in a comment, which the assembly must leave alone.
constexpr const char* kNamesAroundIuv = R"(
// Not the entry: void main()
vec2 i_uvScale = vec2(2.0);
vec2 scaled(vec2 my_i_uv) { return my_i_uv * i_uvScale; }
void main ( )
{
    fragColor = vec4(scaled(i_uv / maxUV), 0.0, 1.0);
}
)";

struct ProgramCase {
    const char* name;
    std::string text;
};

class AssembledProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(AssembledProgram, CompilesAt410Core) {
    const orvtest::Validation result = orvtest::ValidateOffline(
        GetParam().text, "assembled_" + std::string(GetParam().name) + ".frag", "frag");
    EXPECT_TRUE(result.valid) << result.log;
}

orv::fx::AssemblySwitches AllOn() {
    orv::fx::AssemblySwitches switches;
    switches.genericInertia = switches.make3D = switches.motionReveal = true;
    return switches;
}

INSTANTIATE_TEST_SUITE_P(
    Glsl, AssembledProgram,
    ::testing::Values(
        ProgramCase{"flow_main", orvtest::MainProgram(orvtest::StrandSource(), orvtest::FlowSwitches())},
        ProgramCase{"generic_main_all_switches", orvtest::MainProgram(kPlainEffect, AllOn())},
        ProgramCase{"generic_main_no_switches", orvtest::MainProgram(kPlainEffect, {})},
        ProgramCase{"names_around_iuv", orvtest::MainProgram(kNamesAroundIuv, {})},
        ProgramCase{"pre", orvtest::PreProgram(kSideEffect)},
        ProgramCase{"state", orvtest::StateProgram(kSideEffect)},
        // The wrappers stand in front of everything else and must need nothing after them.
        ProgramCase{"wrappers_alone", std::string("#version 410 core\n") + std::string(orv::glsl::wrappers) +
                                          "out vec4 o;\nvoid main() { o = vec4(fxPow(2.0, 3.0)); }\n"}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

TEST(StrandSource, IsReadForGenericInertiaAsHandlingBodyMotionItself) {
    EXPECT_FALSE(orvtest::FlowSwitches().genericInertia);
}

// Calls without a guarded overload must fail to compile rather than reach the unguarded built-in.
TEST(UnguardedCall, FailsToCompileWithoutAWrapperOverload) {
    for (const char* call : {"log(uv).x", "log2(vec4(uv, 1.0, 1.0)).x", "atan(uv, uv).x"}) {
        const std::string effect =
            std::string("void main()\n{\n    vec2 uv = i_uv;\n    fragColor = vec4(") + call + ");\n}\n";
        const orvtest::Validation result =
            orvtest::ValidateOffline(orvtest::MainProgram(effect, {}), "assembled_unguarded.frag", "frag");
        EXPECT_FALSE(result.valid) << call;
        EXPECT_NE(result.log.find("fx"), std::string::npos) << call << "\n" << result.log;
    }
}

}  // namespace
