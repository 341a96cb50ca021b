// Reveal history: the 3 x 3 change count, the alpha term, the trail and the warm-up.
#include <set>

#include "PassTest.h"

namespace passtest {
namespace {

// A 9 x 9 picture keeps the centre's 3 x 3 block, and the texels two away from the centre, clear
// of the edges.
constexpr int kSize = 9;
constexpr int kCentre = 4;

class RevealPassTest : public PassTest {
protected:
    // Draws reveal_frag over the whole kSize square; texel is a step of 1/9 on each axis, so
    // neighbour reads land on adjacent texels.
    testgl::FloatImage Reveal(const testgl::Texture& current, const testgl::Texture& previous,
                              const testgl::Texture& history, float thr, float decay, float warm) {
        return Run(
            Program(orv::glsl::reveal_frag), kSize, kSize,
            {{"texel", {1.0f / kSize, 1.0f / kSize}}, {"thr", {thr}}, {"decay", {decay}}, {"warm", {warm}}},
            {{"curTex", current.name}, {"prevTex", previous.name}, {"histTex", history.name}});
    }
    // History that is zero in red, so the output's red channel starts from nothing and, as the
    // first test expects, equals the raw value.
    static testgl::Texture NoHistory() { return Fill(kSize, kSize, {0, 0, 0, 1}); }
};

struct CountCase {
    // Counted row by row from the block's bottom-left texel: a texel changes when dy × 3 + dx is
    // below this, so 3 changes the block's whole bottom row.
    int changedTexels;  // taken in order from the 3 x 3 block around the centre
    float raw;
};

TEST_F(RevealPassTest, IsolatedChangesAreIgnoredAndClustersCountFully) {
    // The raw values fit a smoothstep of the count from 2.5 to 5: for 3, t = 0.2 and 0.2² × (3 −
    // 0.4) = 0.104; for 4, t = 0.6 gives 0.648.
    const std::vector<CountCase> cases = {{0, 0}, {1, 0}, {2, 0}, {3, 0.104f}, {4, 0.648f}, {5, 1}, {9, 1}};
    const float thr = RevealThreshold(0.6f);
    const auto previous = Fill(kSize, kSize, {0.2f, 0.2f, 0.2f, 1});
    for (const CountCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.changedTexels << " changed texels");
        const auto current = FromFunction(kSize, kSize, [&](int x, int y) {
            const int dx = x - kCentre + 1;
            const int dy = y - kCentre + 1;
            const bool inBlock = dx >= 0 && dx < 3 && dy >= 0 && dy < 3;
            const float v = (inBlock && dy * 3 + dx < c.changedTexels) ? 0.7f : 0.2f;
            return Colour{v, v, v, 1};
        });
        const auto out = Reveal(current, previous, NoHistory(), thr, 0.9f, 1);
        EXPECT_NEAR(out.at(kCentre, kCentre, 1), c.raw, 1e-4f);
        EXPECT_NEAR(out.at(kCentre, kCentre, 0), c.raw, 1e-4f);
        EXPECT_EQ(out.at(kCentre, kCentre, 2), 0.0f);
        EXPECT_EQ(out.at(kCentre, kCentre, 3), 1.0f);
    }
}

struct ChangeCase {
    const char* name;
    Colour previous;
    Colour current;
    float raw;
};

TEST_F(RevealPassTest, ChangeTestUsesLumaOrEightTenthsOfAlpha) {
    const float thr = RevealThreshold(0.6f);  // 0.074
    // Against 0.074, luma steps of 0.07 and 0.08 fall on either side; alpha counts at eight
    // tenths, so 0.09 gives 0.072 and 0.1 gives 0.08.
    const std::vector<ChangeCase> cases = {
        {"luma just below the threshold", {0.2f, 0.2f, 0.2f, 1}, {0.27f, 0.27f, 0.27f, 1}, 0},
        {"luma just above the threshold", {0.2f, 0.2f, 0.2f, 1}, {0.28f, 0.28f, 0.28f, 1}, 1},
        {"alpha alone, dark keyed figure", {0, 0, 0, 0}, {0.01f, 0.01f, 0.01f, 0.5f}, 1},
        {"alpha alone below threshold", {0, 0, 0, 0}, {0, 0, 0, 0.09f}, 0},
        {"alpha alone above threshold", {0, 0, 0, 0}, {0, 0, 0, 0.1f}, 1},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Uniform fills change every texel of the 3 x 3 block alike, so raw is only 0 or 1.
        const auto out =
            Reveal(Fill(kSize, kSize, c.current), Fill(kSize, kSize, c.previous), NoHistory(), thr, 0.9f, 1);
        EXPECT_NEAR(out.at(kCentre, kCentre, 1), c.raw, 1e-5f);
    }
}

TEST_F(RevealPassTest, WarmUpHoldsRawAtZero) {
    // A change from transparent black to opaque white would pass any threshold, yet warm 0 keeps
    // both raw and the trail at 0.
    const auto out = Reveal(Fill(kSize, kSize, {1, 1, 1, 1}), Fill(kSize, kSize, {0, 0, 0, 0}), NoHistory(),
                            RevealThreshold(1), 0.9f, 0);
    EXPECT_EQ(out.at(kCentre, kCentre, 1), 0.0f);
    EXPECT_EQ(out.at(kCentre, kCentre, 0), 0.0f);
}

TEST_F(RevealPassTest, TrailSpreadsTwoTexelsAndFades) {
    const auto still = Fill(kSize, kSize, {0.3f, 0.3f, 0.3f, 1});
    const auto history = FromFunction(kSize, kSize, [](int x, int y) {
        return Colour{(x == kCentre && y == kCentre) ? 1.0f : 0.0f, 0, 0, 1};
    });
    // At a 1/30 s frame the factor comes out as 0.92 squared, which the assertion pins before it
    // is used.
    const float decay = DecayPerFrame(0.92f, 1.0f / 30.0f);
    ASSERT_NEAR(decay, 0.92f * 0.92f, 1e-5f);
    const auto out = Reveal(still, still, history, RevealThreshold(0.6f), decay, 1);
    // Still frames add no raw, so only the lit history texel shows. It spreads as 0.5 on itself
    // and 0.125 on each of the four texels two away along the axes (0.5 + 4 × 0.125 = 1), then
    // fades by decay.
    EXPECT_NEAR(out.at(kCentre, kCentre, 0), 0.5f * decay, 1e-5f);
    const std::set<std::pair<int, int>> ring = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const std::pair<int, int> offset{x - kCentre, y - kCentre};
            if (offset == std::pair{0, 0}) continue;
            EXPECT_NEAR(out.at(x, y, 0), ring.count(offset) ? 0.125f * decay : 0.0f, 1e-5f) << x << "," << y;
            EXPECT_EQ(out.at(x, y, 1), 0.0f);
        }
    }
}

}  // namespace
}  // namespace passtest
