// Input and field stabilisers: one frame from a given previous and current texel; the input
// stabiliser's two builds agree wherever the copy has the picture's size.
#include <cstdint>
#include <random>

#include "FrameworkPrograms.h"
#include "PassTest.h"

namespace passtest {
namespace {

// Frame times at 60 and 30 fps, fed to StabiliserAmin.
constexpr float kDt60 = 1.0f / 60.0f;
constexpr float kDt30 = 1.0f / 30.0f;

// Premultiplies a straight colour.
Colour Premultiplied(float r, float g, float b, float a) { return {r * a, g * a, b * a, a}; }

// One uniform previous and current texel, the amin and warm uniforms, and the colour expected out.
struct StabiliserCase {
    const char* name;
    Colour previous;
    Colour current;
    float amin;
    float warm;
    Colour expected;
};

class StabiliserPassTest : public PassTest {
protected:
    // Draws over 4 x 4 uniform fills, so every texel sees the same neighbourhood and texel (2, 1)
    // stands for any of them. The current texture's sampler name differs between the two
    // stabilisers.
    Colour Stabilise(std::string_view fragment, const char* currentName, const StabiliserCase& c) {
        const auto out =
            Run(Program(fragment), 4, 4, {{"amin", {c.amin}}, {"warm", {c.warm}}},
                {{currentName, Fill(4, 4, c.current).name}, {"prevTex", Fill(4, 4, c.previous).name}});
        return At(out, 2, 1);
    }
};

void ExpectColourNear(const Colour& actual, const Colour& expected, float tolerance) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "channel " << i;
}

TEST_F(StabiliserPassTest, InputStabiliserSmoothsAlphaAndKeepsColour) {
    // amin at 30 fps compounds two 60 fps frames: 1 − (1 − 0.28)² = 1 − 0.5184 = 0.4816.
    const float amin60 = StabiliserAmin(0.8f, kDt60);
    const float amin30 = StabiliserAmin(0.8f, kDt30);
    const float aminFull = StabiliserAmin(1.0f, kDt60);
    ASSERT_NEAR(amin60, 0.28f, 1e-5f);
    ASSERT_NEAR(amin30, 0.4816f, 1e-5f);
    ASSERT_NEAR(aminFull, 0.1f, 1e-5f);
    const Colour previous = Premultiplied(0.2f, 0.4f, 0.8f, 0.5f);
    // Colour takes the current straight colour and only alpha is smoothed. Alpha changes of 0.05
    // and 0.1 move by amin alone, 0.275 moves by amin + 0.5, and 0.45 or more passes whole. A
    // faint current texel instead takes the previous colour at the new alpha, or black when the
    // previous texel held almost no alpha.
    const std::vector<StabiliserCase> cases = {
        {"small change followed at amin", previous, Premultiplied(0.4f, 0.6f, 0.2f, 0.55f), amin60, 1,
         Premultiplied(0.4f, 0.6f, 0.2f, 0.5f + 0.28f * 0.05f)},
        {"same per second at 30 fps", previous, Premultiplied(0.4f, 0.6f, 0.2f, 0.55f), amin30, 1,
         Premultiplied(0.4f, 0.6f, 0.2f, 0.5f + 0.4816f * 0.05f)},
        {"strongest smoothing", previous, Premultiplied(0.4f, 0.6f, 0.2f, 0.4f), aminFull, 1,
         Premultiplied(0.4f, 0.6f, 0.2f, 0.5f - 0.1f * 0.1f)},
        {"middle of the ramp", previous, Premultiplied(0.4f, 0.6f, 0.2f, 0.775f), amin60, 1,
         Premultiplied(0.4f, 0.6f, 0.2f, 0.5f + (0.28f + 0.5f) * 0.275f)},
        {"jump of 0.45 passes at once", Premultiplied(1, 1, 1, 0.1f), Premultiplied(0.4f, 0.6f, 0.2f, 0.55f),
         amin60, 1, Premultiplied(0.4f, 0.6f, 0.2f, 0.55f)},
        {"faint pixel keeps last colour", previous, Premultiplied(1, 0, 0, 0.01f), amin60, 1,
         Premultiplied(0.2f, 0.4f, 0.8f, 0.01f)},
        {"faint after nothing is black",
         {0, 0, 0, 0.0005f},
         Premultiplied(1, 0, 0, 0.01f),
         amin60,
         1,
         {0, 0, 0, 0.0005f + 0.28f * 0.0095f}},
        {"no smoothing passes alpha", previous, Premultiplied(0.4f, 0.6f, 0.2f, 0.55f), 1.0f, 1,
         Premultiplied(0.4f, 0.6f, 0.2f, 0.55f)},
        {"warm 0 passes the input", previous, Premultiplied(0.4f, 0.6f, 0.2f, 0.55f), amin60, 0,
         Premultiplied(0.4f, 0.6f, 0.2f, 0.55f)},
    };
    for (const StabiliserCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectColourNear(Stabilise(orv::glsl::input_stab_frag, "inputTexture", c), c.expected, 1e-5f);
    }
}

// Bytes come from the caller's generator, so the fixed seed below gives the same pictures on every
// run.
std::vector<std::uint8_t> RandomRGBA8(int width, int height, std::mt19937& random) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::uint8_t& value : rgba) value = static_cast<std::uint8_t>(byte(random));
    return rgba;
}

// The picture's own texel, fetched, must be what the filtered read at the pixel's centre gives, or
// the picture would change with the host's size. Odd sizes, and a picture in the corner of a
// larger allocation as hosts send, where the filtered read goes through maxUV.
TEST_F(StabiliserPassTest, InputStabiliserFetchesWhatTheFilteredReadGivesAtEverySize) {
    // A picture of width × height, with padX extra columns and padY extra rows of allocation
    // beyond it.
    struct SizeCase {
        int width;
        int height;
        int padX;
        int padY;
    };
    const SizeCase cases[] = {{1920, 1080, 0, 0}, {1279, 719, 0, 0},  {333, 177, 0, 0},
                              {7, 5, 0, 0},       {640, 360, 64, 24}, {1001, 777, 23, 9}};
    // One program fetches texels by fragment position; the other samples filtered at UVs scaled by
    // maxUV. Both are built once and reused for every size.
    const GLuint fetching = Program(orv::glsl::input_stab_frag);
    const GLuint filtering = Program(orv::fx::ResamplingStabiliserText());
    std::mt19937 random(21);
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " padded " +
                     std::to_string(c.padX) + "," + std::to_string(c.padY));
        const int allocatedWidth = c.width + c.padX;
        const int allocatedHeight = c.height + c.padY;
        // The input is allocated with the padding and holds random bytes there too, so a read
        // outside the picture would show. The previous texture has the picture's size.
        const auto input = gl().UploadRGBA8(allocatedWidth, allocatedHeight,
                                            RandomRGBA8(allocatedWidth, allocatedHeight, random));
        const auto previous = gl().UploadRGBA8(c.width, c.height, RandomRGBA8(c.width, c.height, random));
        const std::vector<testgl::Sampler> samplers = {{"inputTexture", input.name},
                                                       {"prevTex", previous.name}};
        const std::vector<testgl::Uniform> uniforms = {{"amin", {0.28f}}, {"warm", {1.0f}}};
        std::vector<testgl::Uniform> withMaxUV = uniforms;
        // The visible fraction of the allocation: for 640 x 360 padded by 64 and 24 it is 640/704
        // and 360/384 = 0.9375.
        withMaxUV.push_back({"maxUV",
                             {static_cast<float>(c.width) / static_cast<float>(allocatedWidth),
                              static_cast<float>(c.height) / static_cast<float>(allocatedHeight)}});
        // Both draw at the picture's size from the same textures and uniforms; they differ only in
        // how the input is read.
        const testgl::FloatImage fetched = Run(fetching, c.width, c.height, uniforms, samplers);
        const testgl::FloatImage filtered = Run(filtering, c.width, c.height, withMaxUV, samplers);
        ASSERT_EQ(fetched.rgba.size(), static_cast<std::size_t>(c.width) * c.height * 4);
        ASSERT_EQ(filtered.rgba.size(), fetched.rgba.size());
        std::size_t differing = 0;
        // An exact comparison, not a tolerance: any channel that differs at all counts.
        for (std::size_t i = 0; i < fetched.rgba.size(); ++i)
            differing += fetched.rgba[i] != filtered.rgba[i];
        EXPECT_EQ(differing, 0u);
    }
}

// A CPU model of the field stabiliser for each channel. The blend weight is amin plus a smoothstep
// of the change from 0.06 to 0.35, clamped to 1, and the channel moves that fraction of the way
// from previous to current.
Colour FieldStabilised(const Colour& previous, const Colour& current, float amin) {
    Colour out{};
    for (int i = 0; i < 4; ++i) {
        const float a =
            std::clamp(amin + Smoothstep(0.06f, 0.35f, std::abs(current[i] - previous[i])), 0.0f, 1.0f);
        out[i] = previous[i] + (current[i] - previous[i]) * a;
    }
    return out;
}

TEST_F(StabiliserPassTest, FieldStabiliserTreatsEachChannelOnItsOwn) {
    const float amin = StabiliserAmin(0.8f, kDt60);
    // Per channel: a small change, one on the ramp, none, and one of 0.35 that passes at once.
    const Colour previous{0.5f, 0.5f, 0.5f, 0.5f};
    // With amin 0.28: a change of 0.05 is under 0.06, giving weight 0.28. A change of −0.205 sits
    // at t = 0.145/0.29 = 0.5, giving weight 0.78 and 0.3401. A change of 0.35 reaches the top, so
    // the weight clamps to 1.
    const Colour current{0.55f, 0.295f, 0.5f, 0.85f};
    const Colour smoothed = FieldStabilised(previous, current, amin);
    EXPECT_NEAR(smoothed[0], 0.5f + 0.28f * 0.05f, 1e-6f);
    EXPECT_NEAR(smoothed[3], 0.85f, 1e-6f);
    const std::vector<StabiliserCase> cases = {
        {"each channel at its own rate", previous, current, amin, 1, smoothed},
        {"Edge_Smooth 0 passes through", previous, current, 1.0f, 1, current},
        {"warm 0 passes through", previous, current, amin, 0, current},
    };
    for (const StabiliserCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectColourNear(Stabilise(orv::glsl::field_stab_frag, "curTex", c), c.expected, 1e-5f);
    }
}

}  // namespace
}  // namespace passtest
