// Motion pass: change thresholds, the fading and spreading trail, the warm-up.
#include "PassTest.h"

namespace passtest {
namespace {

constexpr int kW = 16;
constexpr int kH = 8;

class MotionPassTest : public PassTest {
protected:
    // Draws one motion frame. The result stays a texture, so it can be passed back as prevTex the
    // next frame. Its channels are 0 for the trail, 1 for the raw change, 2 for the stored luma
    // and 3 for a constant 1.
    testgl::Texture Step(const testgl::Texture& input, const testgl::Texture& previous, float sens,
                         float decay, float warm) {
        const auto out = gl().Draw(Program(orv::glsl::motion_frag), kW, kH,
                                   {{"maxUV", {1.0f, 1.0f}},
                                    {"fieldTexel", {1.0f / kW, 1.0f / kH}},
                                    {"sens", {sens}},
                                    {"decay", {decay}},
                                    {"warm", {warm}}},
                                   {{"inputTexture", input.name}, {"prevTex", previous.name}});
        EXPECT_TRUE(out) << gl().LastError();
        return out;
    }
    // Opaque grey at twice the field resolution, as the mask tests use.
    static testgl::Texture Grey(float luma) { return Fill(2 * kW, 2 * kH, {luma, luma, luma, 1}); }
};

// The luma change against the stored reference, and the raw motion it should give at that
// sensitivity.
struct ThresholdCase {
    float sens;
    float lumaChange;
    float raw;
};

TEST_F(MotionPassTest, RawMotionFollowsTheSensitivityThresholds) {
    // Sens 1 reacts from 0.012 and is full at 0.05; sens 0 from 0.14 to 0.37.
    const std::vector<ThresholdCase> cases = {
        {1, 0.011f, 0}, {1, 0.031f, 0.5f}, {1, 0.05f, 1}, {1, -0.05f, 1},
        {0, 0.13f, 0},  {0, 0.255f, 0.5f}, {0, 0.37f, 1}, {0, -0.37f, 1},
    };
    constexpr float kReference = 0.4f;
    // The previous frame holds the reference luma in channel 2 and no trail in channel 0.
    const auto previous = Fill(kW, kH, {0, 0, kReference, 1});
    for (const ThresholdCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sens " << c.sens << ", change " << c.lumaChange);
        // The previous trail is zero, so the decay of 0.9 plays no part. Midpoints give one half:
        // (0.012 + 0.05)/2 = 0.031 and (0.14 + 0.37)/2 = 0.255. Negative changes match positive
        // ones.
        const auto out = gl().Read(Step(Grey(kReference + c.lumaChange), previous, c.sens, 0.9f, 1));
        EXPECT_NEAR(out.at(5, 3, 1), c.raw, 1e-4f);
        EXPECT_NEAR(out.at(5, 3, 0), c.raw, 1e-4f) << "no earlier trail, so the history is the raw change";
        EXPECT_NEAR(out.at(5, 3, 2), kReference + c.lumaChange, 1e-5f);
        EXPECT_EQ(out.at(5, 3, 3), 1.0f);
    }
}

TEST_F(MotionPassTest, WarmUpDetectsNothingButStoresTheLumaReference) {
    // Premultiplied half-transparent grey: the stored luma is the premultiplied one.
    const auto input = Fill(2 * kW, 2 * kH, {0.25f, 0.25f, 0.25f, 0.5f});
    // With warm 0 the 0.9 reference is ignored and no motion is written. The luma of this frame is
    // still stored for the next one.
    const auto out = gl().Read(Step(input, Fill(kW, kH, {0, 0, 0.9f, 1}), 1, 0.9f, 0));
    EXPECT_EQ(out.at(3, 3, 0), 0.0f);
    EXPECT_EQ(out.at(3, 3, 1), 0.0f);
    EXPECT_NEAR(out.at(3, 3, 2), 0.25f, 1e-5f);
}

TEST_F(MotionPassTest, StillInputTrailFadesBelowTwoPercentAfter47Frames) {
    // At exactly 1/60 s the exponent is 1, so the decay is 0.92 per frame. 0.92^46 ≈ 0.0216 and
    // 0.92^47 ≈ 0.0199, which places the 2% crossing between frames 46 and 47.
    const float decay = DecayPerFrame(0.92f, 1.0f / 60.0f);
    const auto input = Grey(0.3f);
    // The trail is 1 everywhere and the stored luma equals the input, so no new motion is added
    // and only the decay acts.
    auto field = Fill(kW, kH, {1, 0, 0.3f, 1});
    for (int frame = 1; frame <= 47; ++frame) {
        field = Step(input, field, 0.6f, decay, 1);
        const auto out = gl().Read(field);
        if (frame == 46) {
            EXPECT_GT(out.at(8, 4, 0), 0.02f);
        }
        if (frame == 47) {
            EXPECT_LT(out.at(8, 4, 0), 0.02f);
        }
        ASSERT_NEAR(out.at(8, 4, 0), std::pow(0.92f, float(frame)), 1e-4f) << "frame " << frame;
        // The corner decays like the centre, so spreading the trail does not lose any of it at the
        // borders.
        ASSERT_NEAR(out.at(0, 0, 0), std::pow(0.92f, float(frame)), 1e-4f) << "corner, frame " << frame;
        ASSERT_EQ(out.at(8, 4, 1), 0.0f);
    }
}

TEST_F(MotionPassTest, TrailSpreadsToTheFourNeighboursAndVanishesWithoutDecay) {
    constexpr int kX = 8;
    constexpr int kY = 4;
    const auto previous = FromFunction(kW, kH, [](int x, int y) {
        return Colour{(x == kX && y == kY) ? 1.0f : 0.0f, 0, 0.3f, 1};
    });
    const auto input = Grey(0.3f);
    const float decay = 0.8f;
    const auto spread = gl().Read(Step(input, previous, 0.6f, decay, 1));
    // The centre keeps one half and each of the four neighbours receives one eighth. The weights
    // sum to 1, which is why a uniform trail stays uniform.
    EXPECT_NEAR(spread.at(kX, kY, 0), 0.5f * decay, 1e-5f);
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        EXPECT_NEAR(spread.at(kX + dx, kY + dy, 0), 0.125f * decay, 1e-5f);
    }
    // A single step reaches only the direct neighbours; diagonals and texels two away stay zero.
    EXPECT_EQ(spread.at(kX + 1, kY + 1, 0), 0.0f);
    EXPECT_EQ(spread.at(kX + 2, kY, 0), 0.0f);

    // DecayPerFrame(0) is 0, so the trail is wiped in one frame.
    const auto gone = gl().Read(Step(input, previous, 0.6f, DecayPerFrame(0.0f, 1.0f / 60.0f), 1));
    for (int x = 0; x < kW; ++x) EXPECT_EQ(gone.at(x, kY, 0), 0.0f);
}

}  // namespace
}  // namespace passtest
