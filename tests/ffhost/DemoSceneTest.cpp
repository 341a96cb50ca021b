/*
 * Checks DemoScene, which draws a premultiplied RGBA frame of a keyed standing figure for a given
 * time into a caller's buffer. The drawing loops every kLoopSeconds. Draw returns false and leaves
 * the buffer untouched for sizes, times or pointers it cannot draw. The Draw helper builds a fresh
 * scene for each frame, and Measure sorts each pixel's alpha into transparent, opaque or partial.
 * The tests check repeatability, motion and looping, coverage shape, shading, clear edges,
 * agreement across sizes and refusals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "DemoScene.h"

namespace ffhost {
namespace {

using Pixels = std::vector<std::uint8_t>;

Pixels Draw(int width, int height, double seconds) {
    DemoScene scene(width, height);
    // The buffer is pre-filled with 0xAB rather than zeros before Draw writes into it.
    Pixels rgba(std::size_t(width) * height * 4, 0xAB);
    EXPECT_TRUE(scene.Draw(seconds, rgba.data()));
    return rgba;
}

struct Coverage {
    // Counts while scanning; Measure then divides them by the pixel count.
    double transparent = 0, opaque = 0, partial = 0;  // fractions of all pixels
    // These stay −1 if no pixel is opaque. Rows are counted from buffer row 0, which is the bottom
    // row: the figure test expects the feet near row 0.
    int lowestOpaqueRow = -1, highestOpaqueRow = -1;
};

Coverage Measure(const Pixels& rgba, int width, int height) {
    Coverage c;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t a = rgba[(std::size_t(y) * width + x) * 4 + 3];
            if (a == 0) c.transparent += 1;
            if (a == 255) {
                c.opaque += 1;
                if (c.lowestOpaqueRow < 0) c.lowestOpaqueRow = y;
                c.highestOpaqueRow = y;
            }
            if (a > 0 && a < 255) c.partial += 1;
        }
    }
    const double n = double(width) * height;
    c.transparent /= n;
    c.opaque /= n;
    c.partial /= n;
    return c;
}

TEST(DemoScene, SameTimeAndSizeGiveTheSameBytes) {
    // Two separate scenes must agree, and one scene reused at other times must too.
    EXPECT_EQ(Draw(320, 180, 2.75), Draw(320, 180, 2.75));
    DemoScene scene(320, 180);
    Pixels first(320 * 180 * 4), again(320 * 180 * 4);
    ASSERT_TRUE(scene.Draw(1.0, first.data()));
    ASSERT_TRUE(scene.Draw(7.0, again.data()));
    // The 7.0 frame is drawn into `again` first and then overwritten by the 1.0 frame, so any
    // state carried between calls would show.
    ASSERT_TRUE(scene.Draw(1.0, again.data()));  // nothing of the earlier frame is left over
    EXPECT_EQ(first, again);
}

TEST(DemoScene, MovesAndLoops) {
    // Frames one 30 fps step apart must differ, which proves the scene moves.
    EXPECT_NE(Draw(320, 180, 0.0), Draw(320, 180, 1.0 / 30.0));
    const Pixels start = Draw(320, 180, 1.3), looped = Draw(320, 180, 1.3 + DemoScene::kLoopSeconds);
    int largest = 0;
    for (std::size_t i = 0; i < start.size(); ++i)
        largest = std::max(largest, std::abs(start[i] - looped[i]));
    EXPECT_LE(largest, 1);
}

TEST(DemoScene, KeyedPersonOverTransparentBackground) {
    const int w = 480, h = 270;
    for (double t : {0.0, 2.5, 5.0, 7.5}) {
        const Pixels rgba = Draw(w, h, t);
        const Coverage c = Measure(rgba, w, h);
        EXPECT_GT(c.transparent, 0.75) << t;
        EXPECT_GT(c.opaque, 0.03) << t;
        // Anti-aliased outline: a thin band of partial alpha, not a hard cut and not a haze.
        EXPECT_GT(c.partial, 0.002) << t;
        // The outline is checked in both directions: some partial alpha must exist, but less than
        // half the opaque area.
        EXPECT_LT(c.partial, c.opaque * 0.5) << t;
        // A standing figure: feet near the bottom, head most of the way up.
        EXPECT_LT(c.lowestOpaqueRow, h * 0.15) << t;
        EXPECT_GT(c.highestOpaqueRow - c.lowestOpaqueRow, h * 0.7) << t;
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            // Premultiplied means no colour byte is above alpha, which also holds where alpha is
            // 0.
            ASSERT_LE(std::max({rgba[i], rgba[i + 1], rgba[i + 2]}), rgba[i + 3])
                << "not premultiplied at " << i / 4;
        }
    }
}

TEST(DemoScene, ShadedWithLumaStructure) {
    const int w = 480, h = 270;
    const Pixels rgba = Draw(w, h, 3.0);
    double sum = 0, sumSquares = 0, n = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        if (rgba[i + 3] != 255) continue;
        // Luma uses the Rec. 709 weights on opaque pixels only.
        const double luma = (0.2126 * rgba[i] + 0.7152 * rgba[i + 1] + 0.0722 * rgba[i + 2]) / 255.0;
        sum += luma;
        sumSquares += luma * luma;
        n += 1;
    }
    ASSERT_GT(n, 0);
    const double mean = sum / n;
    // The standard deviation is the square root of the mean of squares minus the squared mean; it
    // must exceed 0.08 so the figure is not flat.
    EXPECT_GT(std::sqrt(sumSquares / n - mean * mean), 0.08);
}

TEST(DemoScene, StaysInsideTheFrameAtEveryAspect) {
    for (const auto& size : {std::pair<int, int>{256, 144}, {160, 160}, {120, 200}}) {
        const int w = size.first, h = size.second;
        for (double t = 0.0; t < DemoScene::kLoopSeconds; t += 0.5) {
            const Pixels rgba = Draw(w, h, t);
            for (int y = 0; y < h; ++y) {
                // The left column, right column and top row must be transparent at every half
                // second of the loop. The bottom row is not checked, because the feet stand near
                // it.
                ASSERT_EQ(rgba[(std::size_t(y) * w) * 4 + 3], 0)
                    << w << "x" << h << " t=" << t << " left edge";
                ASSERT_EQ(rgba[(std::size_t(y) * w + w - 1) * 4 + 3], 0) << w << "x" << h << " t=" << t;
            }
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(rgba[(std::size_t(h - 1) * w + x) * 4 + 3], 0)
                    << w << "x" << h << " t=" << t << " top";
            }
        }
    }
}

TEST(DemoScene, LooksTheSameAtEverySize) {
    // The large frame averaged down 4 × 4 must match the small one drawn directly.
    const int w = 240, h = 135, k = 4;
    // The 960×540 frame is averaged in 4×4 blocks and compared with the 240×135 frame, channel by
    // channel.
    const Pixels small = Draw(w, h, 4.2), large = Draw(w * k, h * k, 4.2);
    double difference = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (int dy = 0; dy < k; ++dy) {
                    for (int dx = 0; dx < k; ++dx)
                        sum += large[((std::size_t(y) * k + dy) * w * k + x * k + dx) * 4 + c];
                }
                difference += std::fabs(sum / (k * k) - small[(std::size_t(y) * w + x) * 4 + c]);
            }
        }
    }
    EXPECT_LT(difference / (double(w) * h * 4), 1.0);  // mean of under one level in 255
    // The opaque fraction must also agree within one percentage point.
    EXPECT_NEAR(Measure(small, w, h).opaque, Measure(large, w * k, h * k).opaque, 0.01);
}

TEST(DemoScene, RefusesWhatItCannotDraw) {
    Pixels rgba(64 * 64 * 4, 7);
    const Pixels untouched = rgba;
    // Zero and negative sides, and one beyond kMaxSide, are all refused.
    for (const auto& size : {std::pair<int, int>{0, 64}, {64, 0}, {-5, 64}, {DemoScene::kMaxSide + 1, 1}}) {
        DemoScene scene(size.first, size.second);
        EXPECT_FALSE(scene.Draw(0.0, rgba.data())) << size.first << "x" << size.second;
    }
    DemoScene scene(64, 64);
    EXPECT_FALSE(scene.Draw(0.0, nullptr));
    EXPECT_FALSE(scene.Draw(std::numeric_limits<double>::quiet_NaN(), rgba.data()));
    EXPECT_FALSE(scene.Draw(std::numeric_limits<double>::infinity(), rgba.data()));
    // No refused call may have written a byte; the buffer still holds the 7s.
    EXPECT_EQ(rgba, untouched);
    DemoScene tiny(1, 1);
    std::uint8_t one[4];
    // The smallest picture, 1×1, must still draw.
    EXPECT_TRUE(tiny.Draw(0.0, one));
}

}  // namespace
}  // namespace ffhost
