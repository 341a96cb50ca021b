// The generated mains around an effect: inertial displacement, 3D relief, motion reveal, and the
// clamps of the pre and state programs.
#include <cmath>
#include <limits>

#include "GlslFixture.h"

namespace orvtest {
namespace {

using MainWrapperTest = GlslTest;
using testgl::Sampler;
using testgl::Uniform;

// Shows how far the wrapper moved the effect's sampling position.
constexpr const char* kShiftEffect = R"(
void main() { fragColor = vec4(fxUV - fxUV0, fxUV0); }
)";

// Draws one fixed colour, so that anything else comes from the wrapper.
constexpr const char* kColourEffect = R"(
uniform vec4 effectColour;
void main() { fragColor = effectColour; }
)";

// One displacement case: the motion dx, dy written into the phys field texel, the Inertia value,
// and the shift expected in red and green, where the effect writes fxUV - fxUV0.
struct ShiftCase {
    const char* what;
    float dx, dy, inertia;
    float shiftX, shiftY;
};

// Both tables below expect the shift to point against the motion. 0.001 is inside the dead zone
// and gives 0, and 0.003 gives only a fraction of the motion. A length over the cap is cut to
// 0.02, so (0, 0.03) gives (0, -0.02). The cap acts on the vector's length before Inertia scales
// it: (0.03, 0.04) has length 0.05, is cut to (0.012, 0.016), and Inertia 2 doubles that to
// (-0.024, -0.032).
TEST_F(MainWrapperTest, GenericInertiaMovesTheEffectWithDeadZoneAndCap) {
    orv::fx::AssemblySwitches switches;
    // Detection must report this effect as needing generic inertia, and the program is built with
    // that result.
    switches.genericInertia = orv::fx::NeedsGenericInertia(kShiftEffect);
    ASSERT_TRUE(switches.genericInertia);
    const GLuint program = BuildMain(kShiftEffect, switches);
    ASSERT_NE(program, 0u);

    const ShiftCase cases[] = {
        {"inside the dead zone", 0.001f, 0.0f, 1.0f, 0.0f, 0.0f},
        {"partly through the fade", 0.003f, 0.0f, 1.0f, -0.003f * 0.3935860f, 0.0f},
        {"above the cap", 0.0f, 0.03f, 1.0f, 0.0f, -0.02f},
        {"capped and scaled by Inertia", 0.03f, 0.04f, 2.0f, -0.024f, -0.032f},
        {"Inertia 0", 0.03f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const ShiftCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's motion goes in the texel's last two channels, after two fixed 0.5 values.
        const testgl::Texture phys = gl()->Fill(1, 1, 0.5f, 0.5f, c.dx, c.dy);
        // With fxInertiaPre 0 the shift follows the phys field; no inertiaField is bound in these
        // draws.
        const testgl::FloatImage image = Draw(
            program, 1, 1, {{"Inertia", {c.inertia}}, {"fxInertiaPre", {0.0f}}, {"resolution", {160, 90}}},
            {{"physField", phys.name}});
        ASSERT_FALSE(image.rgba.empty());
        EXPECT_NEAR(image.at(0, 0, 0), c.shiftX, 1e-6f);
        EXPECT_NEAR(image.at(0, 0, 1), c.shiftY, 1e-6f);
        // A 1 x 1 target samples its pixel centre, so fxUV0 is 0.5.
        EXPECT_NEAR(image.at(0, 0, 2), 0.5f, 1e-6f) << "fxUV0 stays undisplaced";
    }

    // Large outputs read this frame's low-pass instead of filtering the spring field themselves.
    const testgl::Texture still = gl()->Fill(1, 1, 0, 0, 0, 0);
    // The phys field is all zero and the low-pass holds 0.01 in its second channel, so the -0.01
    // expected below can only come from inertiaField. 0.01 is under the 0.02 cap and comes through
    // at full size.
    const testgl::Texture lowPass = gl()->Fill(1, 1, 0.0f, 0.01f, 0, 0);
    const testgl::FloatImage image =
        Draw(program, 1, 1, {{"Inertia", {1.0f}}, {"fxInertiaPre", {1.0f}}, {"resolution", {160, 90}}},
             {{"physField", still.name}, {"inertiaField", lowPass.name}});
    ASSERT_FALSE(image.rgba.empty());
    EXPECT_NEAR(image.at(0, 0, 1), -0.01f, 1e-6f);
}

TEST_F(MainWrapperTest, Studio3DAtOrBelowThresholdLeavesTheEffectColour) {
    orv::fx::AssemblySwitches switches;
    switches.make3D = true;
    const GLuint program = BuildMain(kColourEffect, switches);
    ASSERT_NE(program, 0u);
    // A 4 x 4 mask of ones in every channel stands for a full-frame picture.
    const testgl::Texture fullFrame = gl()->Fill(4, 4, 1, 1, 1, 1);
    auto draw = [&](float studio3D, Vec4 colour) {
        const testgl::FloatImage image = Draw(program, 1, 1,
                                              {{"Studio_3D", {studio3D}},
                                               {"effectColour", {colour[0], colour[1], colour[2], colour[3]}},
                                               {"fieldTexel", {0.25f, 0.25f}},
                                               {"resolution", {64, 64}}},
                                              {{"maskField", fullFrame.name}});
        // An empty image returns -1 in every channel, so the comparisons fail instead of reading
        // pixels that do not exist.
        return image.rgba.empty() ? Vec4{-1, -1, -1, -1} : PixelAt(image, 0, 0);
    };
    const Vec4 colour{0.3f, 0.2f, 0.1f, 0.6f};
    // Both 0 and the threshold 0.001 must pass the effect colour through untouched.
    for (float studio3D : {0.0f, 0.001f}) {
        const Vec4 got = draw(studio3D, colour);
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(got[c], colour[c]) << "Studio_3D " << studio3D;
    }
    // At full strength a transparent effect gets the full-frame shadow: black of coverage 0.63.
    const Vec4 shadow = draw(1.0f, {0, 0, 0, 0});
    // 0.63 is the alpha that make3DPM gives in the relief tests for a transparent input on a flat
    // field with 0.9, 0.6 and 0.7.
    EXPECT_NEAR(shadow[3], 0.63f, 1e-5f);
    EXPECT_NEAR(shadow[0], 0.0f, 1e-6f);
}

// One reveal case: Motion_Mode, Motion, the value written into revealField's first channel, and
// the pixel expected.
struct RevealCase {
    const char* what;
    float motionMode, motion, reveal;
    Vec4 expected;
};

TEST_F(MainWrapperTest, MotionRevealShowsTheInputWhereNothingMoves) {
    orv::fx::AssemblySwitches switches;
    switches.motionReveal = true;
    const GLuint program = BuildMain(kColourEffect, switches);
    ASSERT_NE(program, 0u);
    const testgl::Texture input = gl()->Fill(1, 1, 0.5f, 0.6f, 0.7f, 1.0f);

    const Vec4 effect{0.1f, 0.2f, 0.3f, 0.4f};
    // Reveal 0 with Motion 1 shows the input, while reveal 0.5 already shows the effect alone.
    // Motion 0.5 gives the midpoint of effect and input, for example alpha (0.4 + 1.0) / 2 = 0.7.
    // Motion_Mode 0, or Motion at 0.001, leaves the effect.
    const RevealCase cases[] = {
        {"still scene", 1, 1, 0.0f, {0.5f, 0.6f, 0.7f, 1.0f}},    {"moving scene", 1, 1, 0.5f, effect},
        {"half reveal", 1, 0.5f, 0.0f, {0.3f, 0.4f, 0.5f, 0.7f}}, {"reveal off", 0, 1, 0.0f, effect},
        {"Motion at the threshold", 1, 0.001f, 0.0f, effect},
    };
    for (const RevealCase& c : cases) {
        SCOPED_TRACE(c.what);
        const testgl::Texture reveal = gl()->Fill(1, 1, c.reveal, 0, 0, 1);
        const testgl::FloatImage image =
            Draw(program, 1, 1,
                 {{"Motion_Mode", {c.motionMode}},
                  {"Motion", {c.motion}},
                  {"effectColour", {effect[0], effect[1], effect[2], effect[3]}}},
                 {{"inputTexture", input.name}, {"revealField", reveal.name}});
        ASSERT_FALSE(image.rgba.empty());
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(image.at(0, 0, k), c.expected[k], 1e-5f) << k;
    }
}

// fxPre and fxState return (value, -value, uv).
constexpr const char* kSideEffect = R"(
uniform float value;
vec4 fxPre(vec2 uv) { return vec4(value, -value, uv); }
vec4 fxState(vec2 uv) { return vec4(value, -value, uv); }
void main() { fragColor = vec4(0.0); }
)";

struct ClampCase {
    float value;
    Vec4 pre;
    Vec4 state;
};

TEST_F(MainWrapperTest, PreAndStateOutputsStayStorable) {
    const GLuint pre = BuildFragment(PreProgram(kSideEffect));
    const GLuint state = BuildFragment(StateProgram(kSideEffect));
    ASSERT_NE(pre, 0u);
    ASSERT_NE(state, 0u);
    const float inf = std::numeric_limits<float>::infinity();
    // Pre clamps both channels to [-65000, 65000], while state clamps to [0, 65000], so -3 becomes
    // (-3, 3) in pre but (0, 3) in state. Infinity clamps like 1e6, NaN becomes 0, and the uv
    // channels stay 0.5.
    const ClampCase cases[] = {
        {1e6f, {65000, -65000, 0.5f, 0.5f}, {65000, 0, 0.5f, 0.5f}},
        {-3.0f, {-3, 3, 0.5f, 0.5f}, {0, 3, 0.5f, 0.5f}},
        {inf, {65000, -65000, 0.5f, 0.5f}, {65000, 0, 0.5f, 0.5f}},
        {std::numeric_limits<float>::quiet_NaN(), {0, 0, 0.5f, 0.5f}, {0, 0, 0.5f, 0.5f}},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(c.value);
        for (const auto& [program, expected] : {std::pair{pre, c.pre}, std::pair{state, c.state}}) {
            const testgl::FloatImage image = Draw(program, 1, 1, {{"value", {c.value}}});
            ASSERT_FALSE(image.rgba.empty());
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(image.at(0, 0, k), expected[k], 1e-6f) << k;
        }
    }
}

}  // namespace
}  // namespace orvtest
