// The simulation pass on crafted fields, read back from the state textures: births only on
// moving edges of an opaque enough effect image, drips, gravity by material, floor, walls,
// leaving the area and the life span.
#include <cmath>
#include <functional>

#include "DebrisFixture.h"

namespace debristest {
namespace {

// The expected ages below are computed with this frame time; for example, a piece with base life
// 0.9 s loses kDt / 0.9 ≈ 0.0185 of its life per frame.
constexpr float kDt = 1.0f / 60.0f;

// None leaves the blur mask at zero everywhere. Vertical ramps the mask across u, and Underside
// ramps it across v.
enum class Edge { None, Vertical, Underside };

// bodyVx is written to the red channel of every phys texel, and motion to the red channel of every
// motion texel, so the whole field shares one value.
struct Scene {
    Edge edge = Edge::None;
    float bodyVx = 0.0f;
    float motion = 1.0f;
};

class SimulationTest : public DebrisTest {
protected:
    // Samples the callback at texel centres, u = (x + 0.5) / width and v likewise, filling rows
    // from y = 0 upwards with four floats per texel before upload.
    static testgl::Texture Field(const std::function<std::array<float, 4>(float, float)>& at) {
        std::vector<float> rgba;
        for (int y = 0; y < kFieldHeight; ++y) {
            for (int x = 0; x < kFieldWidth; ++x) {
                const auto c = at((x + 0.5f) / kFieldWidth, (y + 0.5f) / kFieldHeight);
                rgba.insert(rgba.end(), c.begin(), c.end());
            }
        }
        return gl().UploadFloat(kFieldWidth, kFieldHeight, rgba);
    }

    // The body's large blur crosses one half on the edge: at u = 0.5 with the body on the
    // left, or at v = 0.5 with the body above. The effect image is fully opaque in the upper
    // half and half opaque in the lower half.
    static Fields Make(const Scene& scene) {
        Fields f;
        f.mask = Field([&](float u, float v) -> std::array<float, 4> {
            float b = 0.0f;
            // Equals 1 for u up to 0.4 and 0 from 0.6 on, crossing 0.5 at u = 0.5, so the body
            // lies to the left of the edge.
            if (scene.edge == Edge::Vertical) b = std::clamp((0.6f - u) / 0.2f, 0.0f, 1.0f);
            // Equals 0 up to v 0.4 and 1 from 0.6 on, crossing 0.5 at v = 0.5.
            if (scene.edge == Edge::Underside) b = std::clamp((v - 0.4f) / 0.2f, 0.0f, 1.0f);
            // Red is the hard cut b > 0.5, green and blue carry the soft ramp, and alpha is a
            // constant 0.5.
            return {b > 0.5f ? 1.0f : 0.0f, b, b, 0.5f};
        });
        // Every texel carries the same horizontal body velocity, so a nonzero bodyVx makes the
        // whole edge move.
        f.phys = Field([&](float, float) -> std::array<float, 4> { return {scene.bodyVx, 0, 0, 0}; });
        f.motion = Field([&](float, float) -> std::array<float, 4> { return {scene.motion, 0, 0, 0}; });
        f.image = Field([](float, float v) -> std::array<float, 4> {
            // The colour channels are scaled by alpha, and alpha steps from 0.5 to 1 at v = 0.5.
            const float a = v > 0.5f ? 1.0f : 0.5f;
            return {0.4f * a, 0.6f * a, 0.8f * a, a};
        });
        return f;
    }
};

// Prepare must leave every piece dead. With amount set to 0, even a moving edge with full motion
// must spawn nothing in one step.
TEST_F(SimulationTest, FreshStateIsAllDeadAndStaysDeadWithoutSpawning) {
    ASSERT_TRUE(Prepare());
    for (const Piece& p : ReadPieces()) EXPECT_EQ(p.life, 0.0f);
    auto inputs = Inputs(Make({Edge::Vertical, 0.5f, 1.0f}), Row::Sparks);
    inputs.amount = 0.0f;
    for (const Piece& p : Step(inputs)) {
        EXPECT_EQ(p.life, 0.0f);
        EXPECT_EQ(p.spawned, 0.0f);
    }
}

TEST_F(SimulationTest, PiecesAreBornOnlyOnMovingEdgesWhereTheImageIsOpaqueEnough) {
    struct Case {
        const char* what;
        Row row;
        Scene scene;
        bool useMotion;
        bool births;
        bool drips;
    };
    // Each case gives the material row, the scene, whether the motion field is used, whether
    // births are expected, and whether they must be drips.
    const Case cases[] = {
        {"a moving edge sheds pieces", Row::Sparks, {Edge::Vertical, 0.5f, 1.0f}, true, true, false},
        {"a still body sheds nothing", Row::Sparks, {Edge::Vertical, 0.0f, 1.0f}, true, false, false},
        {"no motion in the motion field", Row::Sparks, {Edge::Vertical, 0.5f, 0.0f}, true, false, false},
        {"without the motion field motion never blocks",
         Row::Sparks,
         {Edge::Vertical, 0.5f, 0.0f},
         false,
         true,
         false},
        {"no edge, no pieces", Row::Sparks, {Edge::None, 0.5f, 1.0f}, true, false, false},
        {"water drips from a still underside", Row::Water, {Edge::Underside, 0.0f, 1.0f}, true, true, true},
        {"viscous drips too", Row::Viscous, {Edge::Underside, 0.0f, 1.0f}, true, true, true},
        {"sparks never drip", Row::Sparks, {Edge::Underside, 0.0f, 1.0f}, true, false, false},
        {"a still side of water sheds nothing", Row::Water, {Edge::Vertical, 0.0f, 1.0f}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Prepare());
        auto inputs = Inputs(Make(c.scene), c.row);
        inputs.useMotion = c.useMotion;
        int births = 0;
        for (const Piece& p : Step(inputs)) {
            // An unborn slot must also stay dead; a step alone must not revive it.
            if (p.spawned == 0.0f) {
                EXPECT_EQ(p.life, 0.0f);
                continue;
            }
            ++births;
            // A newborn starts at full life, lying in the image plane with z of 0.
            EXPECT_EQ(p.life, 1.0f);
            EXPECT_EQ(p.z, 0.0f);
            EXPECT_GT(p.y, 0.48f) << "the effect image is below 60 % opaque under y 0.485";
            // The edge lies at x 0.5 for Vertical and at y 0.5 for Underside, and births must fall
            // within 0.08 of it.
            const float offEdge = c.scene.edge == Edge::Vertical ? p.x - 0.5f : p.y - 0.5f;
            EXPECT_LT(std::abs(offEdge), 0.08f) << "off the edge";
            // Each birth draws its life-span factor from 0.6 to 1.4.
            EXPECT_GE(p.lifeS, 0.6f);
            EXPECT_LE(p.lifeS, 1.4f);
            // A drip starts with no sideways or depth speed, falling straight down at 0.05 uv/s.
            if (c.drips) {
                EXPECT_EQ(p.vx, 0.0f);
                EXPECT_FLOAT_EQ(p.vy, -0.05f);
                EXPECT_EQ(p.vz, 0.0f);
            }
        }
        if (c.births) {
            // Drips only need one birth in the frame, while a moving edge must shed more than 20.
            EXPECT_GT(births, c.drips ? 0 : 20);
        } else {
            EXPECT_EQ(births, 0);
        }
        // The state is released at the end of each case, since the next case calls Prepare again.
        debris::ReleaseDebrisGL(state_);
    }
}

TEST_F(SimulationTest, BirthsTakeTheGravityOfTheirMaterial) {
    struct Case {
        Row row;
        float low;
        float high;
    };
    // The bounds are the material's gravity plus or minus 20 %. GasFire spans -1.08 to -0.72,
    // negative so it rises, and Sparks spans 1.76 to 2.64.
    const Case cases[] = {
        {Row::GasFire, -0.9f * 1.2f, -0.9f * 0.8f},  // rises
        {Row::Fragment, 0.02f, 0.14f},               // floats with a small drift
        {Row::Light, 0.02f, 0.14f},
        {Row::Sparks, 2.2f * 0.8f, 2.2f * 1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(RowName(static_cast<int>(c.row)));
        ASSERT_TRUE(Prepare());
        int births = 0;
        // Uses a body speed of 0.8 so the vertical edge moves and every material gets births to
        // check.
        for (const Piece& p : Step(Inputs(Make({Edge::Vertical, 0.8f, 1.0f}), c.row))) {
            if (p.spawned == 0.0f) continue;
            ++births;
            // The 1e-6 slack absorbs float rounding at the range ends.
            EXPECT_GE(p.grav, c.low - 1e-6f);
            EXPECT_LE(p.grav, c.high + 1e-6f);
        }
        EXPECT_GT(births, 0);
        debris::ReleaseDebrisGL(state_);
    }
}

// One living piece over an empty frame, one frame later.
TEST_F(SimulationTest, LivingPiecesMeetFloorWallsAndTheEdgesOfTheArea) {
    struct Case {
        const char* what;
        Row row;
        Piece piece;
        float collide;
        float ground;
        std::function<void(const Piece&)> expect;
    };
    Piece onFloor;  // a solid chip just below its resting height, falling slowly
    onFloor.x = 0.5f, onFloor.y = 0.035f, onFloor.vy = -0.02f, onFloor.life = 1.0f, onFloor.grav = 4.9f;
    onFloor.size = 0.02f, onFloor.lifeS = 1.0f, onFloor.tilt = 0.5f;
    Piece toTheRight;  // a fast piece beyond the right side
    // x 1.19 is already past the right side, and vx 2 keeps it moving outward.
    toTheRight.x = 1.19f, toTheRight.y = 0.6f, toTheRight.vx = 2.0f, toTheRight.life = 1.0f;
    toTheRight.grav = 0.05f, toTheRight.size = 0.006f, toTheRight.lifeS = 1.0f;
    Piece rising = toTheRight;  // a flame just below the top edge of the area
    // One frame moves it up by 0.8 × kDt ≈ 0.0133, to about 1.353, past the 1.35 limit.
    rising.x = 0.5f, rising.y = 1.34f, rising.vx = 0.0f, rising.vy = 0.8f, rising.grav = -0.9f;
    Piece zeroLifeS = rising;  // a stored factor of 0 reads as 1
    zeroLifeS.y = 0.5f, zeroLifeS.vy = 0.0f, zeroLifeS.lifeS = 0.0f;

    const Case cases[] = {
        {"a bounce below 0.06 uv/s settles and the piece lies down", Row::Solid, onFloor, 1, 1,
         [](const Piece& p) {
             EXPECT_EQ(p.vy, 0.0f);
             // Rest height is 0.03 plus size times tilt: 0.03 + 0.02 × 0.5 = 0.04, above the
             // starting 0.035. The expectation uses the tilt from before the step, 0.5, not the
             // new 0.375.
             EXPECT_FLOAT_EQ(p.y, 0.03f + 0.02f * 0.5f);
             EXPECT_FLOAT_EQ(p.tilt, 0.375f);  // a quarter of the way to 0
         }},
        {"Ground 0.5 or lower removes the floor", Row::Solid, onFloor, 1, 0.5f,
         [](const Piece& p) {
             EXPECT_LT(p.y, 0.035f);
             EXPECT_LT(p.vy, 0.0f);
         }},
        {"Collide 0 removes the floor", Row::Solid, onFloor, 0, 1,
         [](const Piece& p) { EXPECT_LT(p.vy, 0.0f); }},
        {"the side is a wall", Row::Sparks, toTheRight, 1, 1,
         [](const Piece& p) {
             // The wall clamps x to exactly 1, turns the velocity back, and leaves the piece
             // alive.
             EXPECT_EQ(p.x, 1.0f);
             EXPECT_LT(p.vx, 0.0f);
             EXPECT_GT(p.life, 0.0f);
         }},
        {"with Collide 0 it leaves through the side", Row::Sparks, toTheRight, 0, 1,
         [](const Piece& p) { EXPECT_EQ(p.life, 0.0f); }},
        {"Light never collides", Row::Light, toTheRight, 1, 1,
         [](const Piece& p) { EXPECT_EQ(p.life, 0.0f); }},
        {"gas fire leaves through the top above 1.35", Row::GasFire, rising, 1, 1,
         [](const Piece& p) { EXPECT_EQ(p.life, 0.0f); }},
        {"a life-span factor of 0 ages at the base rate", Row::Sparks, zeroLifeS, 1, 1,
         [](const Piece& p) {
             // Even with a stored factor of 0, the piece ages by kDt / 0.9, and the stored factor
             // itself stays 0.
             EXPECT_NEAR(p.life, 1.0f - kDt / 0.9f, 1e-6f);
             EXPECT_EQ(p.lifeS, 0.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Prepare());
        // The crafted piece goes into the first slot, which is the one read back as Step(...)[0].
        WritePieces(state_.pieces.index, {c.piece});
        // An empty scene with amount 0 means no births, so only the crafted piece changes.
        auto inputs = Inputs(Make({}), c.row);
        inputs.amount = 0.0f;
        inputs.collide = c.collide;
        inputs.ground = c.ground;
        c.expect(Step(inputs)[0]);
        debris::ReleaseDebrisGL(state_);
    }
}

TEST_F(SimulationTest, APieceDiesAfterItsLifeTimesItsLifeSpanFactor) {
    ASSERT_TRUE(Prepare());
    Piece floating;
    // Placed mid-area with no velocity, so aging is what should end it.
    floating.x = 0.5f, floating.y = 0.5f, floating.life = 1.0f, floating.size = 0.006f, floating.lifeS = 1.2f;
    WritePieces(state_.pieces.index, {floating});
    auto inputs = Inputs(Make({}), Row::Sparks);
    inputs.amount = 0.0f;
    // 0.9 s x 1.2 = 1.08 s: 64.8 frames of 1/60 s.
    for (int frame = 1; frame <= 64; ++frame) ASSERT_GT(Step(inputs)[0].life, 0.0f) << "frame " << frame;
    // Sixty-five frames reach 65 / 60 ≈ 1.083 s, past 1.08 s, so life must now read exactly 0.
    EXPECT_EQ(Step(inputs)[0].life, 0.0f);
}

}  // namespace
}  // namespace debristest
