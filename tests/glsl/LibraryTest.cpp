// Edge cases of the common library, run inside an assembled effect program.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "GlslFixture.h"
#include "NoiseReference.h"

namespace orvtest {
namespace {

using LibraryTest = GlslTest;
using testgl::Sampler;
using testgl::Uniform;

// NaN or infinity in any channel gives all zeros; otherwise alpha is clamped to [0, 1] and colour
// to [0, alpha]. (1, 0.5, 0.2, 0.4) keeps alpha 0.4 and cuts r and g to 0.4; (-1, 2, 0.5, 1.5)
// gives alpha 1, r 0 and g 1.
TEST_F(LibraryTest, SafePMBlanksBadPixelsAndLimitsColourToCoverage) {
    // Passed as uniforms, so the shader compiler cannot fold the bad values away.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ExpectProbes(
        {
            {"safePM(nanColour)", {0, 0, 0, 0}},
            {"safePM(infColour)", {0, 0, 0, 0}},
            {"safePM(vec4(1.0, 0.5, 0.2, 0.4))", {0.4f, 0.4f, 0.2f, 0.4f}, 1e-6f},
            {"safePM(vec4(-1.0, 2.0, 0.5, 1.5))", {0, 1, 0.5f, 1}},
        },
        "uniform vec4 nanColour;\nuniform vec4 infColour;\n",
        {{"nanColour", {0.5f, nan, 0.5f, 1.0f}}, {"infColour", {0.1f, 0.1f, 0.1f, -inf}}});
}

TEST_F(LibraryTest, ColourHelpers) {
    const std::string preamble =
        "vec4 hudProbe(vec3 col, float alpha, vec4 hud) { hudOver(col, alpha, hud); return vec4(col, alpha); "
        "}\n";
    // outPM clamps the colour and multiplies by the clamped alpha: (2, 0.5, -1) at 0.5 gives (0.5,
    // 0.25, 0). over puts the first colour over the second: g = 0.4 × (1 − 0.5) = 0.2, a = 0.5 +
    // 0.8 × 0.5 = 0.9. grad4 spreads four stops at 0, 1/3, 2/3 and 1, so 0.5 lies halfway between
    // the second and third stops, and t outside [0, 1] clamps to an end stop. luma 0.5925 = 0.299
    // + 0.587 × 0.5.
    ExpectProbes(
        {
            {"outPM(vec3(2.0, 0.5, -1.0), 0.5)", {0.5f, 0.25f, 0, 0.5f}},
            {"outPM(vec3(1.0), 3.0)", {1, 1, 1, 1}},
            {"over(vec4(0.2, 0.0, 0.0, 0.5), vec4(0.0, 0.4, 0.0, 0.8))", {0.2f, 0.2f, 0, 0.9f}, 1e-6f},
            // Over nothing, the overlay's own straight colour and coverage.
            {"hudProbe(vec3(0.1, 0.2, 0.3), 0.0, vec4(0.2, 0.1, 0.05, 0.5))",
             {0.4f, 0.2f, 0.1f, 0.5f},
             1e-6f},
            {"hudProbe(vec3(0.1, 0.2, 0.3), 0.0, vec4(0.0))", {0.1f, 0.2f, 0.3f, 0}, 1e-6f},
            {"hudProbe(vec3(1.0, 0.0, 0.0), 1.0, vec4(0.0, 0.5, 0.0, 0.5))", {0.5f, 0.5f, 0, 1}, 1e-6f},
            {"vec4(grad4(0.5, vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1), vec3(1)), 0.0)",
             {0, 0.5f, 0.5f, 0},
             1e-6f},
            {"vec4(grad4(1.0, vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1), vec3(1)), 0.0)", {1, 1, 1, 0}},
            {"vec4(grad4(7.0, vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1), vec3(1)), 0.0)", {1, 1, 1, 0}},
            {"vec4(grad4(0.0, vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1), vec3(1)), 0.0)", {1, 0, 0, 0}},
            {"vec4(grad4(-3.0, vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1), vec3(1)), 0.0)", {1, 0, 0, 0}},
            {"vec4(hex(0x3d5afe), luma(vec3(1.0, 0.5, 0.0)))",
             {61 / 255.f, 90 / 255.f, 254 / 255.f, 0.5925f},
             1e-6f},
        },
        preamble);
}

// At 200×100 the aspect ratio is 2: toP doubles x, toUV halves it, PX is 1/100 and a quarter turn
// takes (1, 0) to (0, 1). At height 0 the results (64, 1) are those of height 1.
TEST_F(LibraryTest, Coordinates) {
    ExpectProbes(
        {
            {"vec4(toP(vec2(0.5, 0.25)), toUV(vec2(1.0, 0.25)))", {1, 0.25f, 0.5f, 0.25f}, 1e-6f},
            {"vec4(ASPECT(), PX(), rot2(PI * 0.5) * vec2(1.0, 0.0))", {2, 0.01f, 0, 1}, 1e-6f},
        },
        "", {{"resolution", {200, 100}}});
    // A zero-height surface must not divide by zero.
    ExpectProbes({{"vec4(ASPECT(), PX(), 0.0, 0.0)", {64, 1, 0, 0}}}, "", {{"resolution", {64, 0}}});
}

TEST_F(LibraryTest, SrcRGBOfTransparentInputIsBlack) {
    // Texel 0 is transparent with colour left in it, and srcRGB gives black there. Texel 1 is
    // stored premultiplied: srcRGB divides (0.2, 0.1, 0.05) by 0.5 to get (0.4, 0.2, 0.1), and
    // srcPM returns the texel as stored. The uv 0.25 and 0.75 are the centres of the two texels.
    const testgl::Texture input = gl()->UploadFloat(2, 1, {0.7f, 0.3f, 0.9f, 0.0f, 0.2f, 0.1f, 0.05f, 0.5f});
    ExpectProbes(
        {
            {"vec4(srcRGB(vec2(0.25, 0.5)), 0.0)", {0, 0, 0, 0}},
            {"vec4(srcRGB(vec2(0.75, 0.5)), 0.0)", {0.4f, 0.2f, 0.1f, 0}, 1e-5f},
            {"srcPM(vec2(0.75, 0.5))", {0.2f, 0.1f, 0.05f, 0.5f}, 1e-5f},
        },
        "", {}, {{"inputTexture", input.name}});
}

// Input texels: transparent with colour left in it, opaque grey at the key (luma 0.5), opaque
// grey above the key, half-covered dark grey.
struct MaskCase {
    // Label shown through SCOPED_TRACE when a case fails.
    const char* mode;
    float scope;
    float maskSource;
    // The mask at each of the four input texels, in order.
    Vec4 expected;
};

TEST_F(LibraryTest, MaskAtFollowsScopeAndMaskSource) {
    const testgl::Texture input = gl()->UploadFloat(
        4, 1,
        {0.9f, 0.9f, 0.9f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0.6f, 0.6f, 0.6f, 1.0f, 0.1f, 0.1f, 0.1f, 0.5f});
    // With Scope 0 every texel passes, the transparent one as well. With the luma key, grey at the
    // key gives 0.5, grey above it gives 1 and the dark and transparent texels give 0. With
    // Mask_Source 0 the mask is each texel's alpha.
    const MaskCase cases[] = {
        {"full frame", 0.0f, 1.0f, {1, 1, 1, 1}},
        {"luma key", 1.0f, 1.0f, {0, 0.5f, 1, 0}},
        {"alpha", 1.0f, 0.0f, {0, 1, 1, 0.5f}},
    };
    // A key at 0 would take in black; transparent pixels must stay out all the same.
    const MaskCase zeroKey{"luma key at 0", 1.0f, 1.0f, {0, 1, 1, 1}};
    auto expectMask = [&](const MaskCase& c, float lumaKey) {
        SCOPED_TRACE(c.mode);
        // The four uv x values are the centres of the four texels, one result per component.
        ExpectProbes({{"vec4(maskAt(vec2(0.125, 0.5)), maskAt(vec2(0.375, 0.5)), maskAt(vec2(0.625, 0.5)), "
                       "maskAt(vec2(0.875, 0.5)))",
                       c.expected, 1e-3f}},
                     "", {{"Scope", {c.scope}}, {"Mask_Source", {c.maskSource}}, {"Luma_Key", {lumaKey}}},
                     {{"inputTexture", input.name}});
    };
    for (const MaskCase& c : cases) expectMask(c, 0.5f);
    expectMask(zeroKey, 0.0f);
}

// Indices 0..3 read echoTex0..3; 7 and −1 both read echoTex3, the value 0.4.
TEST_F(LibraryTest, EchoAtSendsEveryOtherIndexToTheOldestFrame) {
    const testgl::Texture e0 = gl()->Fill(1, 1, 0.1f, 0, 0, 1);
    const testgl::Texture e1 = gl()->Fill(1, 1, 0.2f, 0, 0, 1);
    const testgl::Texture e2 = gl()->Fill(1, 1, 0.3f, 0, 0, 1);
    const testgl::Texture e3 = gl()->Fill(1, 1, 0.4f, 0, 0, 1);
    ExpectProbes(
        {
            {"vec4(echoAt(0, vec2(0.5)).r, echoAt(1, vec2(0.5)).r, echoAt(2, vec2(0.5)).r, echoAt(3, "
             "vec2(0.5)).r)",
             {0.1f, 0.2f, 0.3f, 0.4f},
             1e-6f},
            {"vec4(echoAt(7, vec2(0.5)).r, echoAt(-1, vec2(0.5)).r, 0.0, 0.0)", {0.4f, 0.4f, 0, 0}, 1e-6f},
        },
        "", {}, {{"echoTex0", e0.name}, {"echoTex1", e1.name}, {"echoTex2", e2.name}, {"echoTex3", e3.name}});
}

TEST_F(LibraryTest, CellReadsStayOnTheTexture) {
    std::vector<float> cells;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) cells.insert(cells.end(), {float(x), float(y), 0.0f, 1.0f});
    const testgl::Texture memory = gl()->UploadFloat(4, 4, cells);
    ExpectProbes(
        {
            {"stateCell(vec2(1.0))", {3, 3, 0, 1}},
            {"stateCell(vec2(0.0))", {0, 0, 0, 1}},
            {"stateCell(vec2(0.5, 0.74))", {2, 2, 0, 1}},
            {"stateCell(vec2(-1.0, 2.0))", {0, 3, 0, 1}},
            {"preCell(vec2(1.0, 0.0))", {3, 0, 0, 1}},
            {"stateAt(vec2(0.5, 0.75))", {1.5f, 2.5f, 0, 1}, 1e-4f},
        },
        "", {}, {{"stateTex", memory.name}, {"preTex", memory.name}});
}

TEST_F(LibraryTest, PhysicsReadOutsInAspectSpace) {
    // A uniform fill makes the sample position irrelevant. Processed: x = 0.1 × 1.6 × 2 = 0.32, y
    // = 0.2 × 1.6 = 0.32, then 0.3 × 1.5 × 2 = 0.9 and 0.4 × 1.5 = 0.6.
    const testgl::Texture phys = gl()->Fill(2, 2, 0.1f, 0.2f, 0.3f, 0.4f);
    ExpectProbes(
        {
            {"vec4(bodyVel(vec2(0.3)), inertiaD(vec2(2.0)))", {0.1f, 0.2f, 0.3f, 0.4f}, 1e-6f},
            // Gain 1.6 on the velocity; the displacement is scaled by Inertia; x by the aspect ratio.
            {"vec4(bodyVelP(vec2(0.5)), inertiaP(vec2(0.5)))", {0.32f, 0.32f, 0.9f, 0.6f}, 1e-5f},
        },
        "", {{"resolution", {200, 100}}, {"Inertia", {1.5f}}}, {{"physField", phys.name}});
}

TEST_F(LibraryTest, FieldGradientPointsUpTheMaskInUvUnits) {
    // r rises along x, b falls along y, a is flat; linear between texel centres.
    std::vector<float> texels;
    // r goes from 0.5/8 to 7.5/8 over 8 texels, a slope of 1 per uv unit, so the gradient is (1,
    // 0); b falls at slope −1 in y. At uv 0.5, halfway between the centres 3.5/8 and 4.5/8, r is
    // 0.5.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texels.insert(texels.end(), {(x + 0.5f) / 8, 0, 1 - (y + 0.5f) / 8, 0.25f});
    const testgl::Texture mask = gl()->UploadFloat(8, 8, texels);
    ExpectProbes(
        {
            {"vec4(fieldGrad(vec2(0.5), 0), fieldGrad(vec2(0.5), 2))", {1, 0, 0, -1}, 1e-3f},
            {"vec4(fieldGrad(vec2(0.5), 3), field(vec2(0.5)).ra)", {0, 0, 0.5f, 0.25f}, 1e-3f},
        },
        "", {{"fieldTexel", {1.0f / 8, 1.0f / 8}}}, {{"maskField", mask.name}});
}

// 128 × 128 pixels. pick chooses which set of hashes fills the four channels, and both sets are
// drawn.
TEST_F(LibraryTest, HashesAndFbmStayInTheUnitInterval) {
    // 16384 points spread over large positive and negative coordinates.
    const std::string effect = R"(
uniform float pick;
void main()
{
    vec2 p = (gl_FragCoord.xy - vec2(64.0)) * vec2(13.71, 91.37) + vec2(0.37, -0.11);
    fragColor = pick < 0.5 ? vec4(hash11(p.x * 7.3 + p.y), hash21(p), hash22(p))
                           : vec4(hash32(p), fbm2(p * 0.01));
}
)";
    const GLuint program = BuildMain(effect);
    ASSERT_NE(program, 0u);
    for (float pick : {0.0f, 1.0f}) {
        const testgl::FloatImage image = Draw(program, 128, 128, {{"pick", {pick}}});
        ASSERT_FALSE(image.rgba.empty());
        float lo = 1, hi = 0;
        for (float v : image.rgba) {
            ASSERT_GE(v, 0.0f);
            ASSERT_LT(v, 1.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_LT(lo, 0.05f) << "values should spread over the interval";
        EXPECT_GT(hi, 0.9f);
        // A second draw must match bit for bit.
        EXPECT_EQ(image.rgba, Draw(program, 128, 128, {{"pick", {pick}}}).rgba) << "hashes are deterministic";
    }
}

TEST_F(LibraryTest, HashesMatchTheReference) {
    // Large products before the last fract leave a few ulps of room between GPU and CPU; a wrong
    // constant or swizzle lands far outside it.
    std::vector<Probe> probes;
    // %.9g prints enough digits to rebuild each float exactly, so the GPU hashes the same point as
    // the CPU reference.
    for (const auto& [x, y] : {std::pair{1.5f, 2.25f}, std::pair{-3.7f, 8.1f}, std::pair{12.0f, -7.5f}}) {
        const auto h22 = Hash22(x, y);
        const auto h32 = Hash32(x, y);
        char point[64];
        std::snprintf(point, sizeof point, "(vec2(%.9g, %.9g) + zero)", x, y);
        probes.push_back(
            {std::string("vec4(hash11(") + point + ".x), hash21(" + point + "), hash22(" + point + "))",
             {Hash11(x), Hash21(x, y), h22[0], h22[1]},
             5e-3f});
        probes.push_back(
            {std::string("vec4(hash32(") + point + "), 0.0)", {h32[0], h32[1], h32[2], 0}, 5e-3f});
    }
    ExpectProbes(probes, "uniform float zero;\n", {{"zero", {0.0f}}});
}

// On whole-number points value noise must equal hash21 of that point; the third component becomes
// 1 if fbm3 is negative.
TEST_F(LibraryTest, ValueNoiseMeetsTheHashOnLatticePoints) {
    ExpectProbes(
        {{"vec4(vnoise(vec2(3.0, -5.0)) - hash21(vec2(3.0, -5.0)), vnoise(vec2(17.0, 2.0)) - "
          "hash21(vec2(17.0, 2.0)), fbm3(vec3(0.2, 0.4, 0.6)) >= 0.0 ? 0.0 : 1.0, 0.0)",
          {0, 0, 0, 0},
          1e-6f}});
}

TEST_F(LibraryTest, SimplexNoiseMatchesTheReference) {
    const Vec4 points[] = {
        {0.3f, 0.7f, 0.1f, 0},    {-2.4f, 5.3f, 1.7f, 0}, {10.1f, -3.3f, 0.45f, 0},
        {123.4f, 56.7f, 8.9f, 0}, {0.5f, 0.5f, 0.5f, 0},  {-0.71f, -0.13f, 3.9f, 0},
    };
    std::vector<Probe> probes;
    int nonZero = 0;
    for (const Vec4& p : points) {
        const float expected = SimplexNoise3(p[0], p[1], p[2]);
        // Counts points where the reference is clearly away from zero, so a reference that gives
        // almost 0 everywhere cannot pass.
        nonZero += std::fabs(expected) > 0.05f;
        char expression[128];
        std::snprintf(expression, sizeof expression, "snoise(vec3(%.9g, %.9g, %.9g) + zero)", p[0], p[1],
                      p[2]);
        // vec4 of one float repeats it, so all four components carry the same noise value.
        probes.push_back({expression, {expected, expected, expected, expected}, 2e-4f});
    }
    EXPECT_GE(nonZero, 4) << "the reference should give a spread of values at these points";
    // The uniform keeps the compiler from folding the noise at compile time.
    ExpectProbes(probes, "uniform float zero;\n", {{"zero", {0.0f}}});
}

}  // namespace
}  // namespace orvtest
