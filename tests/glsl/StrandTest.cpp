// Flow's strand shader, assembled as the plug-in assembles it, on crafted inputs.
#include <algorithm>
#include <map>

#include "GlslFixture.h"

namespace orvtest {
namespace {

// Both the draw size and the resolution uniform come from these.
constexpr int kWidth = 96;
constexpr int kHeight = 64;

class StrandTest : public GlslTest {
protected:
    void SetUp() override {
        GlslTest::SetUp();
        // Every test starts from one program built with Flow's switches; a failed build stops the
        // test here.
        program_ = BuildMain(StrandSource(), FlowSwitches());
        ASSERT_NE(program_, 0u);
        // Flow's defaults, with Studio 3D and the motion reveal off.
        params_ = {{"Palette", 6},          {"Density", 34},      {"Line_Width", 0.5f}, {"Turbulence", 1},
                   {"Follow_Image", 0.35f}, {"Flow_Speed", 0.6f}, {"Dash", 0.45f},      {"Glow", 0.3f},
                   {"Body_Show", 0},        {"Motion_Mode", 0},   {"Motion", 1},        {"Studio_3D", 0},
                   {"Inertia", 1},          {"Scope", 1},         {"Mask_Source", 0},   {"Luma_Key", 0.12f},
                   {"time", 3.0f}};
        // still_ is an all-zero phys field used when a test gives no motion. field_ is an 8 x 8
        // mask with 1 in its first three channels and 0.5 in the fourth.
        still_ = gl()->Fill(1, 1, 0, 0, 0, 0);
        field_ = gl()->Fill(8, 8, 1, 1, 1, 0.5f);
    }

    // Renders over a uniform input colour; physField is still unless given.
    testgl::FloatImage Render(Vec4 input, GLuint physField = 0) {
        std::vector<testgl::Uniform> uniforms{{"resolution", {float(kWidth), float(kHeight)}}};
        // Each params_ entry goes out as a one-float uniform, so a test changes a parameter by
        // editing the map before calling Render.
        for (const auto& [name, value] : params_) uniforms.push_back({name, {value}});
        const testgl::Texture picture = gl()->Fill(4, 4, input[0], input[1], input[2], input[3]);
        return Draw(program_, kWidth, kHeight, uniforms,
                    {{"inputTexture", picture.name},
                     {"maskField", field_.name},
                     {"physField", physField ? physField : still_.name}});
    }

    static float MaxChannel(const testgl::FloatImage& image, int channel) {
        // Starting at -1 makes an all-zero channel return 0 and an empty image return -1.
        float m = -1;
        for (size_t i = channel; i < image.rgba.size(); i += 4) m = std::max(m, image.rgba[i]);
        return m;
    }

    GLuint program_ = 0;
    std::map<std::string, float> params_;
    testgl::Texture still_;
    testgl::Texture field_;
};

TEST_F(StrandTest, StrandsStayInsideThePersonUnlessFullFrame) {
    const Vec4 transparent{0, 0, 0, 0};
    const testgl::FloatImage person = Render(transparent);
    ASSERT_FALSE(person.rgba.empty());
    // A transparent input under Scope 1 has no person, so no strand may appear; Scope 0 lets the
    // strands cover the frame.
    EXPECT_EQ(MaxChannel(person, 3), 0.0f);
    EXPECT_EQ(MaxChannel(person, 0), 0.0f);

    params_["Scope"] = 0;
    EXPECT_GT(MaxChannel(Render(transparent), 3), 0.1f);
}

TEST_F(StrandTest, DarkPicturesDimTheStrands) {
    params_["Scope"] = 0;
    params_["Glow"] = 0;  // glow adds to a strand's line, so without it each family tops out at its strength
    // On black, family A keeps 25 % and family B 20 % of its strength.
    const float onBlack = MaxChannel(Render({0, 0, 0, 1}), 3);
    // Black must dim the strands without removing them: alpha stays above 0.05 and at most 0.45
    // plus float slack, while white reaches above 0.9.
    EXPECT_GT(onBlack, 0.05f);
    EXPECT_LE(onBlack, 0.45f + 1e-6f);
    EXPECT_GT(MaxChannel(Render({1, 1, 1, 1}), 3), 0.9f);
}

TEST_F(StrandTest, BodyShowUnderlaysThePersonAtSixtyPercent) {
    // Sparse strands without glow leave gaps where only the underlay shows.
    params_["Body_Show"] = 1;
    params_["Density"] = 4;
    params_["Glow"] = 0;
    const testgl::FloatImage image = Render({0.5f, 0.5f, 0.5f, 1});
    ASSERT_FALSE(image.rgba.empty());
    // Starts above any channel value. The darkest red must be the 0.5 grey input at 60 %, which is
    // 0.3, and alpha must be 1 everywhere.
    float minRed = 2;
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        EXPECT_NEAR(image.rgba[i + 3], 1.0f, 1e-6f);
        minRed = std::min(minRed, image.rgba[i]);
    }
    EXPECT_NEAR(minRed, 0.3f, 1e-3f) << "between strands the person shows at 60 % brightness";
}

TEST_F(StrandTest, FlowSpeedZeroFreezesThePattern) {
    const Vec4 grey{0.5f, 0.5f, 0.5f, 1};
    params_["Flow_Speed"] = 0;
    const auto frozen = Render(grey).rgba;
    params_["time"] = 11.0f;
    // With Flow_Speed 0, time 11 must render exactly as time 3 did; restoring 0.6 at time 11 must
    // change the image.
    EXPECT_EQ(frozen, Render(grey).rgba);
    params_["Flow_Speed"] = 0.6f;
    EXPECT_NE(frozen, Render(grey).rgba);
}

TEST_F(StrandTest, InertiaZeroStopsStreamingBehindMotion) {
    const Vec4 grey{0.5f, 0.5f, 0.5f, 1};
    const testgl::Texture moving = gl()->Fill(1, 1, 0.8f, -0.5f, 0, 0);
    const auto still = Render(grey).rgba;
    // The moving field, with 0.8 and -0.5 in its first two channels, must change the image; with
    // Inertia 0 it must match the still render exactly.
    EXPECT_NE(still, Render(grey, moving.name).rgba);
    params_["Inertia"] = 0;
    EXPECT_EQ(still, Render(grey, moving.name).rgba);
}

TEST_F(StrandTest, PaletteOutOfRangeSelectsTheNearestPalette) {
    const Vec4 grey{0.5f, 0.5f, 0.5f, 1};
    // Palette -5 must render as 0 and 40 as 6, while 0 and 6 differ, so values outside 0..6 take
    // the nearer end.
    params_["Palette"] = 0;
    const auto neon = Render(grey).rgba;
    params_["Palette"] = -5;
    EXPECT_EQ(neon, Render(grey).rgba);
    params_["Palette"] = 6;
    const auto influence = Render(grey).rgba;
    EXPECT_NE(neon, influence);
    params_["Palette"] = 40;
    EXPECT_EQ(influence, Render(grey).rgba);
}

}  // namespace
}  // namespace orvtest
