// The 3D relief functions of the library on crafted mask fields.
#include "GlslFixture.h"

namespace orvtest {
namespace {

class Relief3DTest : public GlslTest {
protected:
    void SetUp() override {
        GlslTest::SetUp();
        ambient_.insert({"fieldTexel", "resolution", "maskField", "physField", "inputTexture"});
    }

    // All channels 1: an unkeyed or full-frame picture, no relief anywhere.
    testgl::Texture FlatField() { return gl()->Fill(4, 4, 1, 1, 1, 1); }

    // Mask and both blurs rise along x, so the wide mask crosses the rim tube's level at x = 0.57.
    testgl::Texture RampField() {
        std::vector<float> texels;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const float v = (x + 0.5f) / 16;
                texels.insert(texels.end(), {v, v, v, 0.5f});
            }
        return gl()->UploadFloat(16, 16, texels);
    }

    void ExpectRelief(const std::vector<Probe>& probes, const testgl::Texture& field) {
        ExpectProbes(probes, "", {{"fieldTexel", {1.0f / 16, 1.0f / 16}}, {"resolution", {64, 64}}},
                     {{"maskField", field.name},
                      {"physField", gl()->Fill(1, 1, 0, 0, 0, 0).name},
                      {"inputTexture", gl()->Fill(1, 1, 0.2f, 0.4f, 0.6f, 1).name}});
    }
};

TEST_F(Relief3DTest, FlatFieldLeavesColourUnchanged) {
    ExpectRelief(
        {
            {"vec4(vol3D(vec3(0.2, 0.5, 0.8), vec2(0.5), 0.3), 0.0)", {0.2f, 0.5f, 0.8f, 0}, 1e-5f},
            {"vec4(vol3D(vec3(0.2, 0.5, 0.8), vec2(0.5), 1.0), 0.0)", {0.2f, 0.5f, 0.8f, 0}, 1e-5f},
            {"vol3DPM(vec4(0.1, 0.25, 0.4, 0.5), vec2(0.3), 1.0)", {0.1f, 0.25f, 0.4f, 0.5f}, 1e-5f},
        },
        FlatField());
}

TEST_F(Relief3DTest, VolumeLightingNeedsStrengthAboveTheThreshold) {
    const std::string lit = "vec4(vol3D(vec3(0.2, 0.5, 0.8), vec2(0.5, 0.5), 1.0), 0.0)";
    ExpectRelief({{"vec4(vol3D(vec3(0.2, 0.5, 0.8), vec2(0.5, 0.5), 0.001), 0.0)", {0.2f, 0.5f, 0.8f, 0}},
                  // On the ramp the same call at full strength must change the colour.
                  {"vec4(distance(" + lit + ".rgb, vec3(0.2, 0.5, 0.8)) > 0.01 ? 1.0 : 0.0)", {1, 1, 1, 1}}},
                 RampField());
}

TEST_F(Relief3DTest, ZeroStrengthsReturnTheEffectWhereItCovers) {
    ExpectRelief(
        {
            {"make3DPM(vec4(0.3, 0.2, 0.1, 0.6), vec2(0.57, 0.5), 0.0, 0.0, 0.0)",
             {0.3f, 0.2f, 0.1f, 0.6f},
             1e-5f},
            {"make3DPM(vec4(0.9, 0.1, 0.5, 1.0), vec2(0.3, 0.5), 0.0, 0.0, 0.0)",
             {0.9f, 0.1f, 0.5f, 1},
             1e-5f},
            {"make3DPM(vec4(0.02, 0.0, 0.0, 0.0002), vec2(0.8, 0.5), 0.0, 0.0, 0.0)",
             {0.02f, 0, 0, 0.0002f},
             1e-5f},
        },
        RampField());
}

TEST_F(Relief3DTest, FullFrameShadowCoversTransparentParts) {
    // Studio_3D at 1: relief 0.9, edge 0.6, shadow 0.7. No outline, so no edge either.
    ExpectRelief({{"make3DPM(vec4(0.0), vec2(0.5), 0.9, 0.6, 0.7)", {0, 0, 0, 0.63f}, 1e-5f}}, FlatField());
}

TEST_F(Relief3DTest, RimTubeNeedsWidthAndTheOutline) {
    const char* tail = "vec3(0.2), vec3(0.8), vec3(1.0), 0.9, 0.35, 0.0)";
    ExpectRelief(
        {
            {std::string("rimTube3(vec2(0.57, 0.5), 0.001, ") + tail, {0, 0, 0, 0}},
            {std::string("rimTube3(vec2(0.57, 0.5), 0.0, ") + tail, {0, 0, 0, 0}},
            {std::string("rimTube3(vec2(0.05, 0.5), 0.5, ") + tail, {0, 0, 0, 0}},
            // On the outline with a real width the tube is opaque.
            {std::string("vec4(rimTube3(vec2(0.57, 0.5), 0.5, ") + tail + ".a)", {1, 1, 1, 1}, 1e-5f},
        },
        RampField());
}

}  // namespace
}  // namespace orvtest
