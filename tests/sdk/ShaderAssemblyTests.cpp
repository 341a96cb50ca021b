/*
 * Checks how an effect's GLSL source becomes named shader parts. Guarded built-in calls are routed
 * to fx-prefixed wrappers, the first main definition and i_uv are renamed, and a block of switch
 * #defines is generated. The parts are joined with markers so that compiler logs name each part
 * and give renamed names back as written. The pre and state side programs and the bundled strand
 * shader are checked too.
 */
#include <gtest/gtest.h>

#include "FlowShaders.h"
#include "LibraryShaders.h"
#include "ShaderAssembly.h"

namespace {

using namespace orv::fx;

TEST(RewriteGuardedCalls, RoutesCallsOfFragileBuiltinsToTheWrappers) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A built-in call is rewritten only when the whole identifier is followed by spaces or tabs
    // and then an opening parenthesis. It is kept when a newline, the end of the text or another
    // character comes before the parenthesis, or when the name is part of a longer identifier, a
    // member access or follows a digit. Comments are rewritten too, and inversesqrt and atan2 are
    // left alone.
    const Case cases[] = {
        {"y = pow( x, 2.0 );", "y = fxPow( x, 2.0 );"},
        {"pow(x,2.0)", "fxPow(x,2.0)"},
        {"inversesqrt( x )", "inversesqrt( x )"},
        {"mypow( x ) + v.pow( x ) + a_log( x )", "mypow( x ) + v.pow( x ) + a_log( x )"},
        {"pow\t\t( x )", "fxPow\t\t( x )"},
        {"pow\n( x )", "pow\n( x )"},
        {"log2( x )", "fxLog2( x )"},
        {"log ( x )", "fxLog ( x )"},
        {"atan2( y, x )", "atan2( y, x )"},
        {"atan(y, x) + atan(t)", "fxAtan(y, x) + fxAtan(t)"},
        {"// see pow ( a )", "// see fxPow ( a )"},
        {"smoothstep(0.,1.,normalize(v).x) * sqrt(q)", "fxSmoothstep(0.,1.,fxNormalize(v).x) * fxSqrt(q)"},
        {"x = pow", "x = pow"},
        {"x = pow  ", "x = pow  "},
        {"pow;", "pow;"},
        {"sqrt(sqrt(x))", "fxSqrt(fxSqrt(x))"},
        {"2pow(x)", "2pow(x)"},
    };
    for (const Case& c : cases) EXPECT_EQ(RewriteGuardedCalls(c.in), c.out) << c.in;
}

TEST(EffectSourcePreparation, RenamesTheFirstMainDefinitionOutsideComments) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"void main() {} void main() {}", "void fxMainOrv() {} void main() {}"},
        {"void main( ) {}", "void fxMainOrv( ) {}"},
        {"void\nmain\t() {}", "void\nfxMainOrv\t() {}"},
        {"// void main()\nvoid main() {}", "// void main()\nvoid fxMainOrv() {}"},
        {"/* void main() */ void main() {}", "/* void main() */ void fxMainOrv() {}"},
        {"void mainly() {} void main() {}", "void mainly() {} void fxMainOrv() {}"},
        {"float main_x; int main() {}", "float main_x; int main() {}"},
        {"void main(int x) {}", "void main(int x) {}"},
        {"/* open comment void main()", "/* open comment void main()"},
    };
    for (const Case& c : cases) EXPECT_EQ(RenameFirstMain(c.in, "fxMainOrv"), c.out) << c.in;
}

TEST(EffectSourcePreparation, ReplacesWholeIdentifiersOnly) {
    // i_uv.x is replaced, but the member v.i_uv and longer identifiers are not. An empty word
    // changes nothing.
    EXPECT_EQ(ReplaceWord("i_uv + i_uvScale + i_uvi_uv + my_i_uv + i_uv.x + v.i_uv", "i_uv", "fxUV"),
              "fxUV + i_uvScale + i_uvi_uv + my_i_uv + fxUV.x + v.i_uv");
    EXPECT_EQ(ReplaceWord("i_uv", "", "x"), "i_uv");
}

TEST(GenericInertia, IsOnWhenTheSourceNeverMentionsBodyVelOrInertia) {
    struct Case {
        const char* source;
        bool generic;
    };
    // Any mention of bodyVel or inertia, even inside a comment, turns generic inertia off. The
    // match is case-sensitive, so "Inertia" leaves it on.
    const Case cases[] = {
        {"void main() { fragColor = vec4(1.0); }", true},
        {"vec2 v = bodyVelP(uv);", false},
        {"// inertia handled here", false},
        {"float k = Inertia;", true},
        {"vec2 d = inertiaP(uv);", false},
    };
    for (const Case& c : cases) EXPECT_EQ(NeedsGenericInertia(c.source), c.generic) << c.source;
}

TEST(MainFragment, IsSwitchBlockThenWrappersThenRewrittenLibraryEffectAndMainAsNamedParts) {
    AssemblySwitches switches;
    switches.make3D = true;
    switches.motionReveal = true;
    const std::string effect = "void main() { fragColor = vec4(pow(i_uv.x, 2.0)); }\n";
    // The switch block follows the switches passed in, not the source. Here generic inertia is 0
    // even though the effect never mentions inertia.
    const std::vector<ShaderPart> parts = MainFragmentParts(effect, switches, "probe_frag.glsl");

    const std::string block =
        "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1\n"
        "vec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\nuniform sampler2D inertiaField;\n"
        "uniform float fxInertiaPre;\n";
    // The library and main wrapper go through RewriteGuardedCalls, but the wrappers part does not,
    // so it can still call the real built-ins.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"fx_switches", block},
        {"wrappers.glsl", std::string(orv::glsl::wrappers)},
        {"common_lib.glsl", RewriteGuardedCalls(std::string(orv::glsl::common_lib))},
        {"probe_frag.glsl", "void fxMainOrv() { fragColor = vec4(fxPow(fxUV.x, 2.0)); }\n"},
        {"main_wrapper.glsl", RewriteGuardedCalls(std::string(orv::glsl::main_wrapper))},
    };
    ASSERT_EQ(parts.size(), expected.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].name, expected[i].first);
        EXPECT_EQ(parts[i].text, expected[i].second) << parts[i].name;
    }
    // The wrappers keep calling the built-ins they guard.
    EXPECT_NE(parts[1].text.find("pow("), std::string::npos);
    EXPECT_TRUE(parts[1].renamed.empty());
    // The effect part lists what it renamed, so messages give the names back as written.
    ASSERT_EQ(parts[3].renamed.size(), 3u);
    EXPECT_EQ(parts[3].renamed[0].compiled + "=" + parts[3].renamed[0].written, "fxMainOrv=main");
    EXPECT_EQ(parts[3].renamed[1].compiled + "=" + parts[3].renamed[1].written, "fxUV=i_uv");
    EXPECT_EQ(parts[3].renamed[2].compiled + "=" + parts[3].renamed[2].written, "fxPow=pow");
}

TEST(MainFragment, MessagesOnTheEffectGiveRenamedNamesBackAsWritten) {
    const std::string effect = "void main()\n{\n    fragColor = vec4(smoothstep(i_uv.x));\n}\n";
    const std::string text = JoinShaderParts(MainFragmentParts(effect, {}, "probe_frag.glsl"));
    // The effect is the fourth part, so 400003 is its third line, the one with the smoothstep
    // call. fxSmoothstep and fxUV are named back as smoothstep and i_uv.
    EXPECT_NE(text.find("// probe_frag.glsl // renamed fxMainOrv=main fxUV=i_uv fxSmoothstep=smoothstep\n"),
              std::string::npos);
    EXPECT_EQ(
        NameShaderParts("ERROR: 0:400003: 'fxSmoothstep' : no matching overloaded function found", text),
        "ERROR: probe_frag.glsl:3: 'smoothstep' : no matching overloaded function found");
    EXPECT_EQ(NameShaderParts("0:400003(22): error: `fxUV' has no field `z'", text),
              "probe_frag.glsl:3(22): error: `i_uv' has no field `z'");
    // Only the part that renamed a name gives it back: the wrappers define fxSmoothstep as such.
    EXPECT_EQ(NameShaderParts("0:200010(1): error: fxSmoothstep", text),
              "wrappers.glsl:10(1): error: fxSmoothstep");
}

TEST(MainFragment, SwitchDigitsFollowEachSwitch) {
    // The three flags fill genericInertia, make3D and motionReveal in that order. rfind with
    // position 0 is used to check that the block starts with the three lines.
    AssemblySwitches all{true, true, true};
    EXPECT_EQ(BuildSwitchBlock(all).rfind("#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n#define "
                                          "FX_MOTION_REVEAL 1\n",
                                          0),
              0u);
}

TEST(SidePrograms, KeepTheEffectsIuvAndNameItsMainUnused) {
    const std::string effect =
        "vec4 fxPre(vec2 uv) { return texture(inputTexture, i_uv); }\nvoid main() {}\n";
    // The pre pass gets five parts, and its switch block defines FX_PRE with no inertia uniforms.
    // The effect's main becomes fxUnusedMainOrv, while i_uv is left as written.
    const std::vector<ShaderPart> pre = PreFragmentParts(effect);
    ASSERT_EQ(pre.size(), 5u);
    EXPECT_EQ(pre[0].text, "#define FX_PRE 1\nvec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\n");
    EXPECT_EQ(pre[3].name, "effect.glsl");
    EXPECT_EQ(pre[3].text,
              "vec4 fxPre(vec2 uv) { return texture(inputTexture, i_uv); }\nvoid fxUnusedMainOrv() {}\n");
    EXPECT_EQ(pre[4].name, "pre_main.glsl");
    const std::vector<ShaderPart> state = StateFragmentParts(effect);
    ASSERT_EQ(state.size(), 5u);
    EXPECT_EQ(state[0].text.substr(0, 19), "#define FX_STATE 1\n");
    EXPECT_EQ(state[4].name, "state_main.glsl");
}

TEST(StrandShader, DrivesBodyMotionItselfAndDefinesItsEntryOnce) {
    const std::string strands(orv::glsl::strands_frag);
    // The strand shader calls bodyVelP itself, so generic inertia stays off, and it must contain
    // exactly one void main().
    EXPECT_FALSE(NeedsGenericInertia(strands));
    EXPECT_NE(strands.find("bodyVelP("), std::string::npos);
    const std::size_t entry = strands.find("void main()");
    ASSERT_NE(entry, std::string::npos);
    EXPECT_EQ(strands.find("void main()", entry + 1), std::string::npos);
}

}  // namespace
