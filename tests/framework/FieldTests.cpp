// The analysis fields as the pipeline leaves them, read back from the instance's own targets:
// the uniforms each pass receives follow the parameters and the host's clock.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

#include "InProcessHost.h"

namespace {

using namespace orv::test;

// Wide, so the field grid (480 texels across) stays short: 480 x 120.
constexpr std::uint32_t kWidth = 128;
constexpr std::uint32_t kHeight = 32;

// Every pixel gets the same premultiplied grey; e.g. alpha 0.5 and grey 0.5 give alpha 128 and
// colour lround(63.75) = 64.
host::Picture Uniform(float alpha, float straightGrey) {
    host::Picture picture = host::Picture::Blank(kWidth, kHeight);
    const auto a = static_cast<std::uint8_t>(std::lround(alpha * 255));
    const auto c = static_cast<std::uint8_t>(std::lround(straightGrey * alpha * 255));
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = picture.rgba[i + 1] = picture.rgba[i + 2] = c;
        picture.rgba[i + 3] = a;
    }
    return picture;
}

// The probe multiplies the input by 1 plus the body velocity at the centre, so the shader reads
// bodyVel.
const char* kProbe = "void main() { fragColor = srcPM(i_uv / maxUV) * (1.0 + bodyVel(vec2(0.5)).x); }\n";

// Members are built in order, host before instantiation; effect stays null when the host is not
// ready or instantiation fails, and the destructor still reports the host's violations.
struct Fixture {
    InProcessHost host{kWidth, kHeight};
    ProbeEffect* effect = nullptr;

    explicit Fixture(const ProbeRecipe& recipe) {
        if (!host.Ready()) return;
        SetNextProbe(recipe);
        effect = host.Instantiate();
    }
    ~Fixture() {
        if (effect != nullptr) host.Deinstantiate(effect);
        for (const std::string& violation : host.Violations()) ADD_FAILURE() << violation;
    }
    const orv::fx::PipelineState& State() const { return effect->GetPipelineState(); }
    // Reads all four channels of the current mask field target at its own size.
    std::vector<float> MaskField() {
        host.Context().MakeCurrent();
        const auto& target = State().maskField.current();
        return ReadTexture(target.texture, target.width, target.height);
    }
    // Alpha of the centre pixel of the stabilised input: index (16 * 128 + 64) * 4 + 3 = 8451.
    float StabilisedAlpha() {
        host.Context().MakeCurrent();
        const auto& target = State().stabiliser.current();
        return ReadTexture(target.texture, target.width,
                           target.height)[(kHeight / 2 * kWidth + kWidth / 2) * 4 + 3];
    }
};

TEST(Fields, FullFrameScopeFillsTheMaskAndItsBlursToTheBorders) {
    Fixture f({kProbe});
    ASSERT_NE(f.effect, nullptr);
    // Scope 0 is the full frame.
    f.effect->FindParam("Scope")->SetValue(0.0f);
    // The input is fully transparent, yet every mask texel must be 1 in its first three channels.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(f.host.Frame(f.effect, Uniform(0.0f, 0.0f), i / 60.0), FF_SUCCESS);
    const std::vector<float> field = f.MaskField();
    for (std::size_t i = 0; i < field.size(); i += 4) {
        ASSERT_NEAR(field[i], 1.0f, 1e-3) << i;
        ASSERT_NEAR(field[i + 1], 1.0f, 1e-3) << i;
        ASSERT_NEAR(field[i + 2], 1.0f, 1e-3) << i;
    }
    EXPECT_FALSE(f.State().warmUp.stabiliserRanLastFrame) << "no stabiliser on the full frame";
}

TEST(Fields, LumaKeyFollowsTheMaskSourceAndKeyLevel) {
    Fixture f({kProbe});
    ASSERT_NE(f.effect, nullptr);
    f.effect->FindParam("Mask_Source")->SetValue(1.0f);
    f.effect->FindParam("Luma_Key")->SetValue(0.5f);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(f.host.Frame(f.effect, Uniform(1.0f, 0.5f), i / 60.0), FF_SUCCESS);
    // The centre texel of the 480 x 120 grid, row 60 and column 240, first channel.
    EXPECT_NEAR(f.MaskField()[(60 * 480 + 240) * 4], 0.5f, 0.05f);
    // Raising the grey to 0.6 for eight more frames drives the keyed mask to 1.
    for (int i = 4; i < 12; ++i) ASSERT_EQ(f.host.Frame(f.effect, Uniform(1.0f, 0.6f), i / 60.0), FF_SUCCESS);
    EXPECT_NEAR(f.MaskField()[(60 * 480 + 240) * 4], 1.0f, 0.01f);
}

// A small alpha step is followed by amin per frame, and amin depends on the frame interval.
TEST(Fields, InputStabiliserFollowsAtTheRateOfTheHostsFrameInterval) {
    struct Case {
        double fps;
        float amin;
    };
    // With a 0.1 alpha step the stabilised alpha should move by amin * 0.1: 0.028 at 60 fps, about
    // 0.048 at 30 fps.
    for (const Case& c : {Case{60.0, 0.28f}, Case{30.0, 0.4816f}}) {
        Fixture f({kProbe});
        ASSERT_NE(f.effect, nullptr);
        double t = 1.0;
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(f.host.Frame(f.effect, Uniform(0.5f, 0.5f), t += 1 / c.fps), FF_SUCCESS);
        const float before = f.StabilisedAlpha();
        EXPECT_NEAR(before, 0.5f, 0.003f);
        ASSERT_EQ(f.host.Frame(f.effect, Uniform(0.6f, 0.5f), t += 1 / c.fps), FF_SUCCESS);
        EXPECT_NEAR(f.StabilisedAlpha() - before, c.amin * 0.1f, 0.006f) << c.fps << " fps";
        EXPECT_NEAR(f.State().clock.interval, 1 / c.fps, 1e-6);
    }
}

TEST(Fields, FrameIntervalFollowsTheHostClockWithinItsClamps) {
    Fixture f({kProbe});
    ASSERT_NE(f.effect, nullptr);
    struct Step {
        double time;
        float interval;
    };
    // Traced: 5.0 gives 1/60 on the first frame; 5.001 is 0.001 s, raised to 1/240; 5.201 is 0.2
    // s, lowered to 1/15; the same time again gives 1/60; going back to 5.0 gives 1/60; 5.025 is
    // 0.025 s, inside the clamps and taken as is.
    const Step steps[] = {{5.0, 1 / 60.0f},   {5.001, 1 / 240.0f}, {5.201, 1 / 15.0f},
                          {5.201, 1 / 60.0f}, {5.0, 1 / 60.0f},    {5.025, 0.025f}};
    const host::Picture picture = Uniform(1.0f, 0.5f);
    for (const Step& step : steps) {
        ASSERT_EQ(f.host.Frame(f.effect, picture, step.time), FF_SUCCESS);
        EXPECT_NEAR(f.State().clock.interval, step.interval, 1e-5) << step.time;
    }
}

}  // namespace
