// The render pass over crafted piece states: nothing but the effect image without living
// pieces, pieces behind and in front of the body, valid premultiplied colour for every
// material, and the same floats whether a pixel walks its tile's lists with the shape's own
// program or all 96 pieces with the general program.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "DebrisFixture.h"

namespace debristest {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 90;
// Sampling the effect image at a pixel's interpolated centre may stray from the texel's value by
// a rounding step.
constexpr float kSampling = 1e-5f;

class RenderTest : public DebrisTest {
protected:
    // A premultiplied figure on the left half over transparent black on the right.
    static Fields Make() {
        std::vector<float> image;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const float a = x < kWidth / 2 ? 1.0f : 0.0f;
                image.insert(image.end(),
                             {0.9f * a * (x % 5) / 4.0f, 0.5f * a, 0.3f * a * (y % 3) / 2.0f, a});
            }
        }
        Fields f;
        f.image = gl().UploadFloat(kWidth, kHeight, image);
        f.mask = gl().Fill(8, 8, 0, 0, 0, 0);
        f.phys = f.mask;
        f.motion = f.mask;
        return f;
    }

    // Pieces of every kind of state: dead and dying, near and far, fast and still, resting on
    // the floor and off the sides.
    static std::vector<Piece> Crafted() {
        std::mt19937 random(11);
        auto in = [&](float low, float high) {
            return std::uniform_real_distribution<float>(low, high)(random);
        };
        std::vector<Piece> pieces(debris::kPieces);
        for (int i = 0; i < debris::kPieces; ++i) {
            Piece& p = pieces[i];
            p.x = in(-0.1f, 1.1f);
            p.y = i % 4 == 0 ? in(0.0f, 0.2f) : in(0.0f, 1.0f);
            p.vx = in(-2.0f, 2.0f);
            p.vy = i % 7 == 0 ? 0.0f : in(-2.0f, 2.0f);
            p.life = i % 9 == 0 ? 0.0f : in(0.0005f, 1.0f);
            p.ang = in(-4.0f, 4.0f);
            // Some large pieces, whose outlines span several small tiles.
            p.size = i % 5 == 0 ? in(0.1f, 0.2f) : in(0.004f, 0.06f);
            p.sd = in(0.0f, 97.0f);
            p.lifeS = in(0.6f, 1.4f);
            p.z = i % 3 == 0 ? in(-1.1f, -0.06f) : in(-0.05f, 3.0f);
            p.tilt = in(-4.0f, 4.0f);
        }
        return pieces;
    }
};

TEST_F(RenderTest, WithoutLivingPiecesTheOutputIsTheEffectImage) {
    ASSERT_TRUE(Prepare(kWidth, kHeight));
    const Fields fields = Make();
    std::vector<Piece> dead = Crafted();
    for (Piece& p : dead) p.life = 0.0f;  // some of them on the floor: no shadow without life
    const auto inputs = Inputs(fields, Row::Sparks);
    Place(inputs, dead);
    const auto out = Render(inputs, kWidth, kHeight);
    const auto image = gl().Read(fields.image);
    ASSERT_EQ(out.rgba.size(), image.rgba.size());
    float largest = 0.0f;
    for (size_t i = 0; i < out.rgba.size(); ++i)
        largest = std::max(largest, std::abs(out.rgba[i] - image.rgba[i]));
    EXPECT_LT(largest, kSampling);
}

TEST_F(RenderTest, PiecesBehindTheBodyShowOnlyBesideItAndPiecesInFrontCoverIt) {
    struct Case {
        const char* what;
        float x;
        float z;
        bool changes;
    };
    const Case cases[] = {
        {"behind the body, over it", 0.25f, 0.0f, false},
        {"behind the body, beside it", 0.75f, 0.0f, true},
        {"on the body's plane counts as behind", 0.25f, -0.05f, false},
        {"flying at the camera, over the body", 0.25f, -0.3f, true},
        {"flying at the camera, beside the body", 0.75f, -0.3f, true},
    };
    const Fields fields = Make();
    const auto image = gl().Read(fields.image);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Prepare(kWidth, kHeight, Row::SandDust));
        Piece grain;  // a sand grain: lit, not glowing
        grain.x = c.x, grain.y = 0.5f, grain.life = 0.9f, grain.size = 0.05f, grain.lifeS = 1.0f,
        grain.z = c.z;
        const auto inputs = Inputs(fields, Row::SandDust);
        Place(inputs, {grain});
        const auto out = Render(inputs, kWidth, kHeight);
        // Where the piece's centre lands: the camera enlarges pieces that come nearer about
        // the frame's centre.
        const float persp = 2.0f / std::max(2.0f + c.z, 0.35f);
        const int x = static_cast<int>((0.5f + (c.x - 0.5f) * persp) * kWidth);
        const int y = kHeight / 2;
        bool differs = false;
        for (int ch = 0; ch < 4; ++ch) differs |= std::abs(out.at(x, y, ch) - image.at(x, y, ch)) > kSampling;
        EXPECT_EQ(differs, c.changes);
        debris::ReleaseDebrisGL(state_);
    }
}

// Where the effect image is the frame's own target and has the viewport's size, it is copied under
// the pieces rather than drawn: the picture must be the one the composite program draws from any
// other texture, wherever the host places the viewport.
TEST_F(RenderTest, TheFramesOwnEffectImageIsLaidUnderThePiecesAsTheCompositeDrawsIt) {
    ASSERT_TRUE(Prepare(kWidth, kHeight, Row::SandDust));
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int a = (x * 13 + y * 7) % 256;
            bytes.insert(bytes.end(),
                         {static_cast<std::uint8_t>(a * (x % 5) / 4), static_cast<std::uint8_t>(a / 2),
                          static_cast<std::uint8_t>(a * (y % 3) / 2), static_cast<std::uint8_t>(a)});
        }
    }
    const GLuint frameImage = state_.effectImage.Target().texture;
    ASSERT_NE(frameImage, 0u);
    glBindTexture(GL_TEXTURE_2D, frameImage);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    Fields fields = Make();
    fields.image = gl().UploadRGBA8(kWidth, kHeight, bytes);
    const auto drawnInputs = Inputs(fields, Row::SandDust);
    // One grain: the blocks around it draw the walk, all the others show the image alone.
    Piece grain;
    grain.x = 0.3f, grain.y = 0.6f, grain.life = 0.9f, grain.size = 0.05f, grain.lifeS = 1.0f;
    Place(drawnInputs, {grain});
    auto copiedInputs = drawnInputs;
    copiedInputs.effectImage = frameImage;
    for (const std::array<int, 2> origin : {std::array<int, 2>{0, 0}, std::array<int, 2>{37, 21}}) {
        SCOPED_TRACE(testing::Message() << "viewport at " << origin[0] << ", " << origin[1]);
        const auto drawn = Render(drawnInputs, kWidth, kHeight, Walk::TileLists, origin);
        const auto copied = Render(copiedInputs, kWidth, kHeight, Walk::TileLists, origin);
        ASSERT_EQ(copied.rgba.size(), drawn.rgba.size());
        float largest = 0.0f;
        for (size_t i = 0; i < copied.rgba.size(); ++i)
            largest = std::max(largest, std::abs(copied.rgba[i] - drawn.rgba[i]));
        EXPECT_LT(largest, kSampling);
    }
}

// A floor shadow fades as a bell curve and is exactly 0 only far out; the shadow lists stop there.
// One piece over the transparent half, so that even the faintest tail shows in the output.
TEST_F(RenderTest, AFloorShadowIsListedWhereverItsFaintestTailFalls) {
    struct Case {
        float size;
        bool tailInFrame;  // a larger shadow runs off the frame before it fades that far
    };
    const Fields fields = Make();
    for (const Case& c : {Case{0.0003f, false}, Case{0.02f, true}, Case{0.08f, false}}) {
        SCOPED_TRACE(c.size);
        Piece grain;
        grain.x = 0.75f, grain.y = 0.035f, grain.life = 0.9f, grain.size = c.size, grain.lifeS = 1.0f;
        ASSERT_TRUE(Prepare(kWidth, kHeight, Row::SandDust));
        const auto inputs = Inputs(fields, Row::SandDust);
        Place(inputs, {grain});
        const auto walked = Render(inputs, kWidth, kHeight, Walk::EveryPieceGeneral);
        state_.tileSize = 2;
        ASSERT_TRUE(Prepare(kWidth, kHeight, Row::SandDust));
        const auto listed = Render(inputs, kWidth, kHeight);
        ASSERT_EQ(listed.rgba.size(), walked.rgba.size());
        EXPECT_EQ(std::memcmp(listed.rgba.data(), walked.rgba.data(), listed.rgba.size() * sizeof(float)), 0);
        if (c.tailInFrame) {
            int faint = 0;
            for (size_t i = 3; i < walked.rgba.size(); i += 4)
                faint += walked.rgba[i] > 0.0f && walked.rgba[i] < 1e-30f;
            EXPECT_GT(faint, 0) << "the shadow's tail must reach tiles a shorter list would leave out";
        }
        debris::ReleaseDebrisGL(state_);
    }
}

TEST_F(RenderTest, EveryMaterialDrawsValidPremultipliedColourAndNeitherTilesNorShapeProgramsChangeAValue) {
    const Fields fields = Make();
    const auto image = gl().Read(fields.image);
    for (int row = 0; row < debris::kMaterialCount; ++row) {
        SCOPED_TRACE(RowName(row));
        ASSERT_TRUE(Prepare(kWidth, kHeight, static_cast<Row>(row)));
        const auto inputs = Inputs(fields, static_cast<Row>(row));
        ptime_ = 0.37f * static_cast<float>(row);
        Place(inputs, Crafted());
        const auto walked = Render(inputs, kWidth, kHeight, Walk::EveryPieceGeneral);
        // A viewport away from the framebuffer's corner shows tiles or blocks placed without its
        // origin. It is compared with the walk at the same place: where the quad lies in the
        // framebuffer changes how uv rounds.
        const std::array<int, 2> inside{37, 21};
        const auto walkedInside = Render(inputs, kWidth, kHeight, Walk::EveryPieceGeneral, inside);
        const struct {
            std::array<int, 2> origin;
            const testgl::FloatImage& reference;
        } placements[] = {{{0, 0}, walked}, {inside, walkedInside}};
        // Tiles of 2 pixels show a list that misses a piece near the edge of its bound.
        for (int tileSize : {2, debris::kTileSize}) {
            for (const auto& placement : placements) {
                SCOPED_TRACE(testing::Message() << "tiles of " << tileSize << " px, viewport at "
                                                << placement.origin[0] << ", " << placement.origin[1]);
                state_.tileSize = tileSize;
                ASSERT_TRUE(Prepare(kWidth, kHeight, static_cast<Row>(row)));
                const auto listed = Render(inputs, kWidth, kHeight, Walk::TileLists, placement.origin);
                const auto& reference = placement.reference;
                ASSERT_EQ(listed.rgba.size(), reference.rgba.size());
                EXPECT_EQ(std::memcmp(listed.rgba.data(), reference.rgba.data(),
                                      listed.rgba.size() * sizeof(float)),
                          0);
            }
        }
        int invalid = 0;
        int changed = 0;
        for (size_t i = 0; i < walked.rgba.size(); i += 4) {
            const float a = walked.rgba[i + 3];
            bool valid = std::isfinite(a) && a >= 0.0f && a <= 1.0f;
            for (int ch = 0; ch < 3; ++ch) {
                const float c = walked.rgba[i + ch];
                valid = valid && std::isfinite(c) && c >= 0.0f && c <= a;
            }
            invalid += !valid;
            bool same = true;
            for (int ch = 0; ch < 4; ++ch) same = same && walked.rgba[i + ch] == image.rgba[i + ch];
            changed += !same;
        }
        EXPECT_EQ(invalid, 0);
        EXPECT_GT(changed, 100) << "the pieces must show";
        debris::ReleaseDebrisGL(state_);
    }
}

}  // namespace
}  // namespace debristest
