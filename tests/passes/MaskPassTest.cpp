// Mask pass and the two blur passes on crafted inputs.
#include "PassTest.h"

namespace passtest {
namespace {

constexpr int kFieldW = 16;
constexpr int kFieldH = 8;

// One uniform input and its expected output: the mask lands in channel 0 and the luma in channel
// 3. The name appears in the failure trace.
struct MaskCase {
    const char* name;
    float maskMode;
    float lumaKey;
    Colour input;  // premultiplied, the same everywhere
    float mask;
    float luma;
};

class MaskPassTest : public PassTest {
protected:
    // The input is twice the field resolution, so the four taps land on texel centres.
    testgl::FloatImage MaskOf(const testgl::Texture& input, float maskMode, float lumaKey,
                              std::vector<float> maxUV = {1.0f, 1.0f}) {
        // The output is the 16 x 8 field. maxUV limits how much of the input is sampled, and
        // fieldTexel is one output texel in uv.
        return Run(Program(orv::glsl::mask_frag), kFieldW, kFieldH,
                   {{"maxUV", maxUV},
                    {"fieldTexel", {1.0f / kFieldW, 1.0f / kFieldH}},
                    {"maskMode", {maskMode}},
                    {"lumaKey", {lumaKey}}},
                   {{"inputTexture", input.name}});
    }

    // Horizontal then vertical blur, as the pipeline draws them.
    testgl::FloatImage Blurred(const testgl::Texture& mask) {
        // The same program runs twice. dir is one texel step along the pass's axis, and passIndex
        // is 0 for the first pass and 1 for the second.
        const GLuint blur = Program(orv::glsl::blur_frag);
        const int w = mask.width;
        const int h = mask.height;
        // The horizontal result stays on the GPU as a texture, so the vertical pass reads it
        // exactly as the pipeline would.
        const auto horizontal =
            gl().Draw(blur, w, h, {{"dir", {1.0f / w, 0.0f}}, {"passIndex", {0.0f}}}, {{"src", mask.name}});
        EXPECT_TRUE(horizontal) << gl().LastError();
        return Run(blur, w, h, {{"dir", {0.0f, 1.0f / h}}, {"passIndex", {1.0f}}},
                   {{"src", horizontal.name}});
    }
};

TEST_F(MaskPassTest, ModesOnUniformInput) {
    // Expected lumas follow the case inputs. The opaque case gives 0.299·0.2 + 0.587·0.5 +
    // 0.114·0.1 = 0.3647. The half-transparent grey keeps its premultiplied 0.25. For the key,
    // premultiplied 0.06 at alpha 0.5 is straight 0.12, exactly the level, so the mask is one
    // half. Luma 0.04 either side of the level gives 0 or 1. Mode 0.6 is treated as mode 1:
    // straight luma 0.32 is well above the key.
    const std::vector<MaskCase> cases = {
        {"full frame ignores alpha", 2, 0.12f, {0, 0, 0, 0}, 1.0f, 0.0f},
        {"full frame carries luma", 2, 0.12f, {0.3f, 0.3f, 0.3f, 1}, 1.0f, 0.3f},
        {"alpha of an opaque input", 0, 0.12f, {0.2f, 0.5f, 0.1f, 1}, 1.0f, 0.3647f},
        {"alpha of half-transparent grey", 0, 0.12f, {0.25f, 0.25f, 0.25f, 0.5f}, 0.5f, 0.25f},
        {"key at its level gives one half", 1, 0.12f, {0.12f, 0.12f, 0.12f, 1}, 0.5f, 0.12f},
        {"key 0.04 above its level is full", 1, 0.12f, {0.16f, 0.16f, 0.16f, 1}, 1.0f, 0.16f},
        {"key well above its level", 1, 0.12f, {0.9f, 0.9f, 0.9f, 1}, 1.0f, 0.9f},
        {"key 0.04 below its level is empty", 1, 0.12f, {0.08f, 0.08f, 0.08f, 1}, 0.0f, 0.08f},
        {"key compares straight luma", 1, 0.12f, {0.06f, 0.06f, 0.06f, 0.5f}, 0.5f, 0.06f},
        {"transparent never keys in", 1, 0.0f, {1, 1, 1, 0}, 0.0f, 0.0f},
        {"mode 0.6 rounds to the luma key", 0.6f, 0.12f, {0.16f, 0.16f, 0.16f, 0.5f}, 1.0f, 0.16f},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each output texel covers a 2 x 2 block of the doubled input.
        const auto out = MaskOf(Fill(2 * kFieldW, 2 * kFieldH, c.input), c.maskMode, c.lumaKey);
        // Two corners and one interior texel: a uniform input must give the same values at the
        // borders as inside.
        for (const auto& [x, y] : {std::pair{0, 0}, {7, 3}, {kFieldW - 1, kFieldH - 1}}) {
            EXPECT_NEAR(out.at(x, y, 0), c.mask, 1e-3f);
            EXPECT_EQ(out.at(x, y, 1), 0.0f);
            EXPECT_EQ(out.at(x, y, 2), 0.0f);
            EXPECT_NEAR(out.at(x, y, 3), c.luma, 1e-3f);
        }
    }
}

TEST_F(MaskPassTest, AveragesTwoByTwoSubsamplesWithinTheVisiblePicture) {
    // One opaque white input texel in each 2 x 2 block, only in the visible left half.
    const auto input = FromFunction(4 * kFieldW, 2 * kFieldH, [](int x, int y) {
        // Only x < 32 of the 64 input columns is lit, one texel per 2 x 2 block. maxUV 0.5 maps
        // the whole field onto that half, so every output reads one lit texel in four: 0.25 mask
        // and 0.25 luma. Sampling the dark right half would give 0 at some texels.
        const bool lit = x < 2 * kFieldW && x % 2 == 0 && y % 2 == 1;
        return lit ? Colour{1, 1, 1, 1} : Colour{0, 0, 0, 0};
    });
    const auto out = MaskOf(input, 0, 0.12f, {0.5f, 1.0f});
    for (int y = 0; y < kFieldH; ++y) {
        for (int x = 0; x < kFieldW; ++x) {
            EXPECT_NEAR(out.at(x, y, 0), 0.25f, 1e-5f) << x << "," << y;
            EXPECT_NEAR(out.at(x, y, 3), 0.25f, 1e-5f) << x << "," << y;
        }
    }
}

TEST_F(MaskPassTest, FullFrameStaysOneThroughBothBlursUpToTheBorders) {
    const auto input = FromFunction(2 * kFieldW, 2 * kFieldH, [](int x, int y) {
        // A varying ramp, from 0 up to 46/48, shows that mode 2 ignores the picture's content when
        // setting the mask.
        const float v = (x + y) / float(3 * kFieldW);
        return Colour{v, v, v, 1};
    });
    const auto mask = MaskOf(input, 2, 0.12f);
    // The read-back mask is uploaded again as a float texture, so the blurs start from exactly the
    // mask pass output.
    const auto masked = gl().UploadFloat(kFieldW, kFieldH, mask.rgba);
    const auto field = Blurred(masked);
    for (int y = 0; y < kFieldH; ++y) {
        for (int x = 0; x < kFieldW; ++x) {
            // A mask of 1 everywhere must stay 1 through both blurs, even in the edge rows and
            // columns, so taps beyond the picture must not pull the border down.
            EXPECT_NEAR(field.at(x, y, 0), 1.0f, 1e-5f);
            EXPECT_NEAR(field.at(x, y, 1), 1.0f, 1e-5f);
            EXPECT_NEAR(field.at(x, y, 2), 1.0f, 1e-5f);
            EXPECT_EQ(field.at(x, y, 3), mask.at(x, y, 3)) << "luma is not blurred";
        }
    }
}

// Unnormalised Gaussian weight exp(-d²/variance2). The two kernels below use variance2 of 8 and
// 32.
float KernelWeight(int offset, float variance2) { return std::exp(-float(offset * offset) / variance2); }

// Normalised 1D kernel value at a texel distance, zero off its taps.
float SmallKernel(int d) {
    // Nine taps from -4 to 4, normalised to sum 1. The sum is about 4.898, so the centre weight is
    // about 0.2042.
    float sum = 0;
    for (int i = -4; i <= 4; ++i) sum += KernelWeight(i, 8);
    return std::abs(d) <= 4 ? KernelWeight(d, 8) / sum : 0.0f;
}
float WideKernel(int d) {
    float sum = 0;
    for (int i = -7; i <= 7; ++i) sum += KernelWeight(i, 32);
    // Fifteen taps spaced three texels apart reach to ±21. Offsets that are not a multiple of 3
    // get zero, and d/3 is the tap index. The sum is about 9.424, so the centre weight is about
    // 0.1061.
    return (d % 3 == 0 && std::abs(d) <= 21) ? KernelWeight(d / 3, 32) / sum : 0.0f;
}

TEST_F(MaskPassTest, SingleTexelBlursIntoTwoSeparableGaussians) {
    constexpr int kSize = 64;
    constexpr int kCentre = 32;
    // The impulse is only in channel 0. The constant 0.7 in channels 1 and 2 must not survive,
    // because the blurs overwrite those channels with the blurred mask.
    const auto impulse = FromFunction(kSize, kSize, [](int x, int y) {
        const bool centre = x == kCentre && y == kCentre;
        return Colour{centre ? 1.0f : 0.0f, 0.7f, 0.7f, 0.4f};
    });
    const auto field = Blurred(impulse);
    // Centre values are the kernel centres squared: 0.2042² ≈ 0.0417 and 0.1061² ≈ 0.0113.
    EXPECT_NEAR(field.at(kCentre, kCentre, 1), 0.0417f, 1e-4f);
    EXPECT_NEAR(field.at(kCentre, kCentre, 2), 0.0113f, 1e-4f);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const int dx = x - kCentre;
            const int dy = y - kCentre;
            // Channel 0 keeps the unblurred mask, 1 holds the small separable blur, 2 holds the
            // wide one, and 3 passes the input luma through.
            ASSERT_NEAR(field.at(x, y, 0), (dx == 0 && dy == 0) ? 1.0f : 0.0f, 1e-6f);
            ASSERT_NEAR(field.at(x, y, 1), SmallKernel(dx) * SmallKernel(dy), 1e-6f) << dx << "," << dy;
            ASSERT_NEAR(field.at(x, y, 2), WideKernel(dx) * WideKernel(dy), 1e-6f) << dx << "," << dy;
            ASSERT_NEAR(field.at(x, y, 3), 0.4f, 1e-6f);
        }
    }
}

TEST_F(MaskPassTest, MaskTouchingTheBorderIsNotDarkenedThere) {
    constexpr int kSize = 64;
    // The mask is 1 for x < 32 and 0 from x = 32 on, with zero luma.
    const auto halfPlane = FromFunction(kSize, kSize, [](int x, int) {
        return Colour{x < kSize / 2 ? 1.0f : 0.0f, 0, 0, 0};
    });
    const auto field = Blurred(halfPlane);
    for (int y : {0, kSize / 2, kSize - 1}) {
        // Every tap reaching the first column, up to 21 texels away, lies in the lit half or off
        // the left edge, so the value must stay at 1.
        EXPECT_NEAR(field.at(0, y, 1), 1.0f, 1e-6f);
        EXPECT_NEAR(field.at(0, y, 2), 1.0f, 1e-6f);
        EXPECT_NEAR(field.at(kSize - 1, y, 1), 0.0f, 1e-6f);
        EXPECT_NEAR(field.at(kSize - 1, y, 2), 0.0f, 1e-6f);
        // Symmetric kernels put the half-plane edge at one half between the two texels there.
        EXPECT_NEAR(field.at(kSize / 2 - 1, y, 1) + field.at(kSize / 2, y, 1), 1.0f, 1e-5f);
    }
}

}  // namespace
}  // namespace passtest
