// Debris through the built library: off on a fresh instance, "Auto" as "Sparks" for the strand
// effect, and sparks that fly off a moving figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FlowFixture.h"

namespace {

using namespace orv::test;

// Same output size as the behaviour tests.
constexpr std::uint32_t kWidth = 240;
constexpr std::uint32_t kHeight = 135;
// Frames per run; every frame's output is kept.
constexpr int kFrames = 8;

struct Setting {
    const char* name;
    float value;
};

class FlowDebrisTest : public FlowInstanceTest {
protected:
    // Every frame of a render of the figure swinging from side to side.
    std::vector<host::Picture> Frames(const std::vector<Setting>& settings) {
        // A fresh instance per run, so runs can be compared frame for frame.
        auto instance = MakeInstance(kWidth, kHeight);
        std::vector<host::Picture> frames;
        if (instance == nullptr) return frames;
        std::string error;
        for (const Setting& s : settings)
            EXPECT_TRUE(instance->SetParameter(s.name, s.value, &error)) << error;
        for (int i = 0; i < kFrames; ++i) {
            host::FrameTiming timing;
            // Stamps at 30 fps from 1/30 s, the same in every run.
            timing.hostTime = (i + 1) / 30.0;
            // Horizontal shift 0.15 × sin(0.8 i): 0 at frame 0, about 0.15 at frame 2, about
            // −0.095 at frame 7.
            EXPECT_TRUE(instance->ProcessFrame(KeyedFigure(kWidth, kHeight, 0.15f * std::sin(i * 0.8f)),
                                               timing, &error))
                << error;
            host::Picture output;
            EXPECT_TRUE(instance->ReadOutput(&output, &error)) << error;
            frames.push_back(output);
        }
        Release(instance);
        return frames;
    }
};

TEST_F(FlowDebrisTest, AFreshInstanceShowsNoDebrisAndAnAmountOf0001IsOff) {
    const auto fresh = Frames({});
    ASSERT_EQ(fresh.size(), static_cast<size_t>(kFrames));
    // Each setting must leave every frame byte-identical to the fresh instance: Material 0 with
    // full Debris, and Material 9 with Debris 0.001 or 0.
    const std::vector<std::vector<Setting>> off = {
        {{"Material", 0.0f}, {"Debris", 1.0f}},
        {{"Material", 9.0f}, {"Debris", 0.001f}},
        {{"Material", 9.0f}, {"Debris", 0.0f}},
    };
    for (const auto& settings : off) {
        // Reads the two entries of each list, Material then Debris.
        SCOPED_TRACE(testing::Message()
                     << "Material " << settings[0].value << ", Debris " << settings[1].value);
        const auto frames = Frames(settings);
        ASSERT_EQ(frames.size(), fresh.size());
        for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].rgba, fresh[i].rgba) << "frame " << i;
    }
}

TEST_F(FlowDebrisTest, AutoIsSparksFrameForFrameAndSparksFlyOffTheFigure) {
    const auto sparks = Frames({{"Material", 9.0f}, {"Debris", 1.0f}});
    const auto automatic = Frames({{"Material", 1.0f}, {"Debris", 1.0f}});
    // Only Debris is set; Material keeps the fresh instance's value.
    const auto none = Frames({{"Debris", 1.0f}});
    ASSERT_EQ(sparks.size(), static_cast<size_t>(kFrames));
    ASSERT_EQ(automatic.size(), sparks.size());
    ASSERT_EQ(none.size(), sparks.size());
    // Material 1 must render exactly as Material 9 on every frame.
    for (size_t i = 0; i < sparks.size(); ++i) EXPECT_EQ(automatic[i].rgba, sparks[i].rgba) << "frame " << i;

    // Without debris nothing is drawn away from the figure; with sparks, some of it glows.
    const host::Picture& last = sparks.back();
    int outside = 0;
    int invalid = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = last.Pixel(x, y);
            // Premultiplied rule in bytes: no colour channel above alpha.
            invalid += std::max({p[0], p[1], p[2]}) > p[3];
            // Beyond the centred ellipse grown with margin −1.2, about √2.2 ≈ 1.48 of each
            // semi-axis.
            if (!InsideFigure(x, y, kWidth, kHeight, -1.2f)) {
                outside += p[3] > 0;
                // The run without a Material must keep that region fully transparent.
                EXPECT_EQ(none.back().Pixel(x, y)[3], 0) << x << ", " << y;
            }
        }
    }
    // Sparks must cover over 20 pixels of that region in the last frame.
    EXPECT_GT(outside, 20);
    EXPECT_EQ(invalid, 0);
}

}  // namespace
