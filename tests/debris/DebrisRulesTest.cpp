// What the processor decides for debris: the material row a "Material" value selects, when
// debris runs, and the particle clock and seed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DebrisClock.h"
#include "DebrisMaterials.h"
#include "DebrisState.h"

namespace {

namespace debris = orv::fx::debris;

constexpr int kAutoSparks = 7;

TEST(DebrisMaterial, OptionValuesSelectRowsAndSwitchDebris) {
    struct Case {
        float material;
        float amount;
        bool on;
        int row;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0.0f, 0.35f, false, kAutoSparks},  // "None", the default, with the default amount
        {0.49f, 1.0f, false, kAutoSparks},  // rounds to "None"
        {0.5f, 1.0f, true, kAutoSparks},    // halves away from zero: "Auto"
        {1.0f, 1.0f, true, kAutoSparks},    // "Auto" takes the effect's material
        {2.0f, 1.0f, true, 0},              // "Fragment"
        {9.0f, 1.0f, true, 7},              // "Sparks"
        {11.0f, 1.0f, true, 9},             // "Digital"
        {12.0f, 1.0f, true, 9},             // beyond the list: clamped to the last row
        {40.0f, 1.0f, true, 9},
        {9.0f, 0.001f, false, 7},  // the amount must be above 0.001
        {9.0f, 0.0011f, true, 7},
        {9.0f, 0.0f, false, 7},
        {9.0f, nan, false, 7},
        {nan, 1.0f, false, kAutoSparks},  // values that are not finite are "None"
        {std::numeric_limits<float>::infinity(), 1.0f, false, kAutoSparks},
        {-std::numeric_limits<float>::infinity(), 1.0f, false, kAutoSparks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Material " << c.material << ", Debris " << c.amount);
        const int index = debris::MaterialIndex(c.material);
        EXPECT_EQ(debris::DebrisWanted(index, c.amount), c.on);
        EXPECT_EQ(debris::MaterialRow(index, kAutoSparks), c.row);
    }
    EXPECT_EQ(debris::MaterialRow(1, 42), 9) << "the automatic row is clamped too";
}

// What the passes rely on for every row: a shape with a render program of its own, so no
// material silently draws as another's shape, and ranges the simulation can draw from.
TEST(DebrisMaterial, EveryRowHasItsOwnShapeProgramAndUsableRanges) {
    for (int row = 0; row < debris::kMaterialCount; ++row) {
        SCOPED_TRACE(row);
        const debris::Material& m = debris::kMaterials[row];
        EXPECT_EQ(debris::ShapeProgram(m.mShape), m.mShape);
        EXPECT_LT(m.mSizeMin, m.mSizeMax);
        EXPECT_GT(m.mLife, 0.0f);
        EXPECT_GE(m.mCollide, 0.0f);
        EXPECT_LE(m.mCollide, 1.0f);
    }
}

// Each shape's render program leaves out the terms its materials never use: flutter outside
// leaves (shape 2), the grid snap outside the pixel (shape 8), and the flat-object lighting of gas
// (shape 4), which is lit only below half glow. A row that broke one of these would draw wrong.
TEST(DebrisMaterial, NoRowUsesWhatItsShapeProgramLeavesOut) {
    for (int row = 0; row < debris::kMaterialCount; ++row) {
        SCOPED_TRACE(row);
        const debris::Material& m = debris::kMaterials[row];
        if (m.mShape != 2) {
            EXPECT_EQ(m.mFlutA, 0.0f);
            EXPECT_EQ(m.mFlutW, 0.0f);
        }
        if (m.mShape != 8) {
            EXPECT_LE(m.mQuant, 0.5f);
        }
        if (m.mShape == 4) {
            EXPECT_GE(m.mAdditive, 0.5f);
        }
    }
}

TEST(DebrisClock, SeedRepeatsAfter9973FramesAndTheClockWrapsAt4096Seconds) {
    EXPECT_FLOAT_EQ(debris::SeedForFrame(1), 1.61803f);
    EXPECT_EQ(debris::SeedForFrame(9973), 1.0f);
    for (std::uint64_t frame : {1ull, 17ull, 9972ull, 123456789ull}) {
        EXPECT_EQ(debris::SeedForFrame(frame), debris::SeedForFrame(frame + 9973)) << frame;
    }
    EXPECT_NE(debris::SeedForFrame(1), debris::SeedForFrame(2));

    EXPECT_FLOAT_EQ(debris::NextParticleTime(1.0f, 0.5f), 1.5f);
    EXPECT_NEAR(debris::NextParticleTime(4095.99f, 1.0f / 60.0f), 0.00666f, 1e-3f);
    EXPECT_EQ(debris::NextParticleTime(4095.0f, 1.0f), 0.0f);

    EXPECT_FLOAT_EQ(debris::ImageAspect(1920, 1080), 1920.0f / 1080.0f);
    EXPECT_FLOAT_EQ(debris::ImageAspect(1920, 0), 1.7778f);
}

}  // namespace
