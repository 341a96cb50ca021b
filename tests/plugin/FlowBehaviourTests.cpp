// What the strand effect's parameters do to whole frames, driven through the built library's
// plugMain on pictures made here. Measured properties of frames, never golden images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "FlowFixture.h"

namespace {

using namespace orv::test;

// Output size for every test here; the figure is scaled to it, so the ellipse is about 96 by 94
// pixels (0.4 × 240 by about 0.69 × 135).
constexpr std::uint32_t kWidth = 240;
constexpr std::uint32_t kHeight = 135;
// Rate of Session's host clock: each played frame advances host time by 1/60 s.
constexpr double kFps = 60.0;

// One parameter write by name; Start applies a list of these in order.
struct ParamSetting {
    const char* name;
    float value;
};
using Settings = std::vector<ParamSetting>;

// Few, wide-apart strands: at this small size the default density fills almost every pixel,
// which hides where strands are and are not.
const Settings kSparseStrands = {{"Density", 4.0f}, {"Line_Width", 0.5f}};

// `settings` is taken by value, so the caller's list is untouched; entries of `more` come last, so
// a name given in both is written twice and the value from `more` is written last.
Settings With(Settings settings, const Settings& more) {
    settings.insert(settings.end(), more.begin(), more.end());
    return settings;
}

// A keyed ellipse of one grey level, the same shape as the fixture's figure.
host::Picture GreyFigure(std::uint8_t level) {
    // Starts from the keyed figure so shape and alpha stay the fixture's; only RGB of opaque
    // pixels is overwritten, and transparent pixels stay transparent black.
    host::Picture picture = KeyedFigure(kWidth, kHeight);
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        if (picture.rgba[i + 3] == 0) continue;
        picture.rgba[i] = picture.rgba[i + 1] = picture.rgba[i + 2] = level;
    }
    return picture;
}

// The fixture's figure walking right at a quarter of the frame width per second.
host::Picture WalkingFigure(int frame) { return KeyedFigure(kWidth, kHeight, -0.15f + 0.25f * frame / kFps); }

// Inside the centred ellipse with margin 0.3, about √0.7 ≈ 0.84 of each semi-axis, so pixels near
// the figure's edge are left out of measurements.
bool WellInside(std::uint32_t x, std::uint32_t y) { return InsideFigure(x, y, kWidth, kHeight, 0.3f); }

// Alpha byte of the 8-bit output, read as the pixel's coverage.
int Alpha(const host::Picture& picture, std::uint32_t x, std::uint32_t y) { return picture.Pixel(x, y)[3]; }

// Pixels where any channel differs by more than `tolerance`.
int CountDiffering(const host::Picture& a, const host::Picture& b, int tolerance = 0) {
    int count = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        for (int c = 0; c < 4; ++c) {
            // A pixel counts once, at its first channel over tolerance; only a's size bounds the
            // loop, so b must be at least as large, and several callers assert equal sizes first.
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance) {
                ++count;
                break;
            }
        }
    }
    return count;
}

int LargestDifference(const host::Picture& a, const host::Picture& b) {
    int largest = 0;
    // Largest absolute byte difference over all channels, alpha included; 0 means byte-for-byte
    // equal.
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        largest = std::max(largest, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    }
    return largest;
}

// One instance and the host time of its next frame; frames follow at 60 fps unless moved on.
class Session {
public:
    // Takes ownership of an instance that is null when creation failed; only Ready checks for
    // that, so callers check Ready before Play or Read.
    explicit Session(std::unique_ptr<host::PluginInstance> instance) : instance_(std::move(instance)) {}

    bool Ready() const { return instance_ != nullptr; }
    // Returned by reference so the fixture's Release can reset the pointer held by the session.
    std::unique_ptr<host::PluginInstance>& Instance() { return instance_; }

    // pictureAt receives the running frame counter, not the loop index, so consecutive Play calls
    // continue one sequence; a failed frame is recorded and the clock still advances.
    void Play(const std::function<host::Picture(int)>& pictureAt, int frames) {
        std::string error;
        for (int i = 0; i < frames; ++i) {
            host::FrameTiming timing;
            timing.hostTime = nextTime_;
            EXPECT_TRUE(instance_->ProcessFrame(pictureAt(frame_), timing, &error)) << error;
            nextTime_ += 1.0 / kFps;
            ++frame_;
        }
    }
    // The lambda holds `still` by reference, which stays valid because Play calls it before
    // returning.
    void Play(const host::Picture& still, int frames) {
        Play([&still](int) { return still; }, frames);
    }
    // Moves only the clock; the frame counter carries on from where it was.
    void JumpTo(double hostTime) { nextTime_ = hostTime; }

    // A failed read is recorded by gtest and whatever `output` holds is returned.
    host::Picture Read() {
        host::Picture output;
        std::string error;
        EXPECT_TRUE(instance_->ReadOutput(&output, &error)) << error;
        return output;
    }

private:
    std::unique_ptr<host::PluginInstance> instance_;
    // The first frame is stamped 1/60 s, not 0.
    double nextTime_ = 1.0 / kFps;
    // Index passed to pictureAt, counted across every Play call.
    int frame_ = 0;
};

class FlowBehaviourTest : public FlowInstanceTest {
protected:
    // A fresh kWidth × kHeight instance with each setting written in order; a null instance skips
    // the writes and gives a session that is not Ready.
    Session Start(const Settings& settings) {
        auto instance = MakeInstance(kWidth, kHeight);
        if (instance) {
            std::string error;
            for (const ParamSetting& s : settings) {
                EXPECT_TRUE(instance->SetParameter(s.name, s.value, &error)) << s.name << ": " << error;
            }
        }
        return Session(std::move(instance));
    }

    // The last output of a fresh instance shown `frames` frames of the sequence.
    host::Picture Output(const Settings& settings, const std::function<host::Picture(int)>& pictureAt,
                         int frames) {
        // A fresh instance per call, so outputs of separate calls depend only on settings,
        // pictures and the host times 1/60, 2/60, … s.
        Session session = Start(settings);
        // On a failed creation, already recorded by MakeInstance, a default-constructed picture is
        // returned.
        if (!session.Ready()) return {};
        session.Play(pictureAt, frames);
        host::Picture output = session.Read();
        // The output is taken first; Release then checks the GL contract log and resets the
        // instance.
        Release(session.Instance());
        return output;
    }
    host::Picture Output(const Settings& settings, const host::Picture& still, int frames) {
        // Every frame of the sequence is the same picture.
        return Output(
            settings, [&still](int) { return still; }, frames);
    }
};

TEST_F(FlowBehaviourTest, BodyShowPutsThePersonAtSixtyPercentUnderTheStrands) {
    const host::Picture figure = KeyedFigure(kWidth, kHeight);
    // Without glow, strands leave most of the person uncovered.
    const Settings sharpStrands = With(kSparseStrands, {{"Glow", 0.0f}});
    // Two renders with identical strands that differ only in Body_Show, so the Body_Show 0 render
    // gives the strands' own colour and coverage as the base.
    const host::Picture strands = Output(With(sharpStrands, {{"Body_Show", 0.0f}}), figure, 3);
    const host::Picture withBody = Output(With(sharpStrands, {{"Body_Show", 1.0f}}), figure, 3);
    ASSERT_EQ(strands.rgba.size(), figure.rgba.size());
    ASSERT_EQ(withBody.rgba.size(), figure.rgba.size());

    int uncovered = 0;
    int largestUncoveredError = 0;
    int largestCoveredError = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            if (!WellInside(x, y)) continue;
            // Coverage from the strands-only render; exactly 0 marks a pixel with no strand.
            const float lineCoverage = Alpha(strands, x, y) / 255.0f;
            // Starting the error at 255 − alpha demands an opaque body render well inside the
            // figure: alpha under 253 alone breaks the tolerances.
            int error = 255 - Alpha(withBody, x, y);
            // The strands lie over the person: strands + 0.6 × input × (1 − strand coverage).
            for (int c = 0; c < 3; ++c) {
                // Worked: an uncovered pixel with figure red 155 expects 0 + 0.6 × 155 × 1 = 93,
                // so the body render may show 92 to 94.
                const float expected =
                    strands.Pixel(x, y)[c] + 0.6f * figure.Pixel(x, y)[c] * (1.0f - lineCoverage);
                // Rounds the absolute difference to whole levels.
                error = std::max(error, int(std::lround(std::abs(expected - withBody.Pixel(x, y)[c]))));
            }
            if (lineCoverage == 0.0f) {
                ++uncovered;
                largestUncoveredError = std::max(largestUncoveredError, error);
            } else {
                largestCoveredError = std::max(largestCoveredError, error);
            }
        }
    }
    // Keeps the uncovered check from passing vacuously: over 500 well-inside pixels must have no
    // strand at all.
    EXPECT_GT(uncovered, 500);
    EXPECT_LE(largestUncoveredError, 1);
    // Covered pixels mix two rounded 8-bit values, so they get one level more slack.
    EXPECT_LE(largestCoveredError, 2);
}

TEST_F(FlowBehaviourTest, FlowSpeedZeroFreezesThePatternAtEveryHostTime) {
    // Whether the pattern must stay byte-for-byte the same between a host time of 4/60 s and one
    // past 40 s.
    struct Case {
        float flowSpeed;
        bool frozen;
    };
    const host::Picture figure = KeyedFigure(kWidth, kHeight);
    // 0.6 is the moving control: without it, a render that ignored host time would also pass the
    // frozen case.
    for (const Case& c : {Case{0.0f, true}, Case{0.6f, false}}) {
        SCOPED_TRACE(testing::Message() << "Flow_Speed " << c.flowSpeed);
        Session session = Start({{"Flow_Speed", c.flowSpeed}});
        ASSERT_TRUE(session.Ready());
        // Past the stabilisers' and the physics' first frames, then far later in host time.
        session.Play(figure, 4);
        const host::Picture settled = session.Read();
        // Jumps from 5/60 s to 40 s; the frame counter continues from 4, but the picture is still.
        session.JumpTo(40.0);
        // Two frames stamped 40 s and 40 + 1/60 s; the read output is the second.
        session.Play(figure, 2);
        const host::Picture later = session.Read();
        Release(session.Instance());
        if (c.frozen) {
            EXPECT_EQ(CountDiffering(settled, later), 0)
                << "largest difference " << LargestDifference(settled, later);
        } else {
            // Over 2000 of the 32400 pixels must change when the pattern flows.
            EXPECT_GT(CountDiffering(settled, later), 2000);
        }
    }
}

TEST_F(FlowBehaviourTest, GlowZeroLetsCoverageFallOffSharply) {
    struct Spread {
        int uncovered = 0;
        int partial = 0;  // below family B's full strength of 0.8
    };
    // Renders sparse strands over a white figure at one Glow value and counts, well inside the
    // figure, pixels with no coverage and with some coverage under 200.
    auto measure = [this](float glow) {
        const host::Picture out = Output(With(kSparseStrands, {{"Glow", glow}}), GreyFigure(255), 3);
        Spread spread;
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                if (!WellInside(x, y)) continue;
                const int a = Alpha(out, x, y);
                spread.uncovered += a == 0;
                // 200 lies just under 204, the 0.8 × 255 of family B, so a line at that full
                // strength is not counted as partial.
                spread.partial += a > 0 && a < 200;
            }
        }
        return spread;
    };
    const Spread sharp = measure(0.0f);
    const Spread glowing = measure(1.0f);
    // Without glow, over four times as many pixels must stay uncovered.
    EXPECT_GT(sharp.uncovered, 4 * glowing.uncovered) << sharp.uncovered << " vs " << glowing.uncovered;
    // Integer form of sharp.partial < 0.8 × glowing.partial; for example 700 against 1000 gives
    // 7000 < 8000 and passes.
    EXPECT_LT(sharp.partial * 10, glowing.partial * 8) << sharp.partial << " vs " << glowing.partial;
}

// With the pattern made independent of the picture (Follow_Image 0) and no glow or dashes, black
// and white figures carry the same strands; only their strength differs.
TEST_F(FlowBehaviourTest, StrandsOverBlackKeepAQuarterOfTheirStrength) {
    // Dash 0 keeps strands unbroken and Glow 0 keeps their edges hard, so full-strength lines
    // appear as exact alpha bytes.
    const Settings settings = With(kSparseStrands, {{"Follow_Image", 0.0f}, {"Glow", 0.0f}, {"Dash", 0.0f}});
    const host::Picture white = Output(settings, GreyFigure(255), 3);
    const host::Picture black = Output(settings, GreyFigure(0), 3);
    ASSERT_EQ(white.rgba.size(), black.rgba.size());

    double whiteSum = 0, blackSum = 0;  // where white does not saturate the sum of the families
    int familyBOnWhite = 0, familyBOnBlack = 0;
    int familyAOnBlack = 0, familyAOnWhite = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            if (!WellInside(x, y)) continue;
            const int w = Alpha(white, x, y);
            const int b = Alpha(black, x, y);
            // A pixel at 255 on white may be clipped where families add up, so both sums skip it
            // to keep the ratio linear.
            if (w < 255) {
                whiteSum += w;
                blackSum += b;
            }
            // Family B alone at full line strength: 0.8 on white, 0.2 on black.
            if (std::abs(w - 204) <= 1) {
                // 204 is 0.8 × 255, with ±1 for rounding.
                ++familyBOnWhite;
                // 51 is 0.2 × 255, the same line at a quarter of its white strength.
                familyBOnBlack += std::abs(b - 51) <= 1;
            }
            // Family A alone at full line strength: 0.25 on black, 1 on white.
            if (std::abs(b - 64) <= 1) {
                // 64 is 0.25 × 255 = 63.75 rounded.
                ++familyAOnBlack;
                // On white the same pixel must reach full alpha.
                familyAOnWhite += w == 255;
            }
        }
    }
    ASSERT_GT(whiteSum, 0.0);
    // Ratio of summed alphas; for example 204 on white against 51 on black is exactly 0.25.
    EXPECT_NEAR(blackSum / whiteSum, 0.25, 0.01);
    ASSERT_GT(familyBOnWhite, 100);
    // At least 90% of family-B pixels on white must show 51 on black, written as an integer
    // comparison.
    EXPECT_GE(familyBOnBlack * 10, familyBOnWhite * 9) << familyBOnBlack << " of " << familyBOnWhite;
    ASSERT_GT(familyAOnBlack, 100);
    // Likewise at least 90% of family-A pixels on black must be fully opaque on white.
    EXPECT_GE(familyAOnWhite * 10, familyAOnBlack * 9) << familyAOnWhite << " of " << familyAOnBlack;
}

TEST_F(FlowBehaviourTest, PaletteValuesOutsideTheListSelectTheNearestEnd) {
    struct Case {
        float hostValue;
        float selected;
    };
    const host::Picture figure = KeyedFigure(kWidth, kHeight);
    // The two ends of the list, rendered once as references.
    const host::Picture first = Output({{"Palette", 0.0f}}, figure, 3);
    const host::Picture last = Output({{"Palette", 6.0f}}, figure, 3);
    // The ends must differ widely, or matching one would not show which end was chosen.
    ASSERT_GT(CountDiffering(first, last), 1000);

    for (const Case& c :
         {Case{-5.0f, 0.0f}, Case{-0.4f, 0.0f}, Case{6.4f, 6.0f}, Case{7.0f, 6.0f}, Case{1e9f, 6.0f}}) {
        // Values below 0, including −0.4, must select 0; values above 6, up to 1e9, must select 6.
        SCOPED_TRACE(testing::Message() << "Palette " << c.hostValue);
        Session session = Start({{"Palette", c.hostValue}});
        ASSERT_TRUE(session.Ready());
        float held = -1.0f;
        std::string error;
        // Index 0 is read back after Palette was set by name; the held value must be the chosen
        // end, not the host's number.
        ASSERT_TRUE(session.Instance()->GetParameter(0, &held, &error)) << error;
        EXPECT_EQ(held, c.selected);
        session.Play(figure, 3);
        const host::Picture out = session.Read();
        Release(session.Instance());
        // Byte equality with a reference shows the render used that end.
        EXPECT_EQ(CountDiffering(out, c.selected == 0.0f ? first : last), 0);
    }
}

TEST_F(FlowBehaviourTest, MotionRevealShowsTheInputWhereNothingMoves) {
    // Motion_Mode 1 with Motion at full is the reveal under test.
    const Settings reveal = {{"Motion_Mode", 1.0f}, {"Motion", 1.0f}};
    const host::Picture figure = KeyedFigure(kWidth, kHeight);
    Session still = Start(reveal);
    ASSERT_TRUE(still.Ready());
    // Checked after each of the first four frames, so the reveal must hold from the first frame
    // on.
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        still.Play(figure, 1);
        const host::Picture out = still.Read();
        // One level of slack on any channel; the count of differing pixels is printed only on
        // failure.
        EXPECT_LE(LargestDifference(out, figure), 1) << CountDiffering(out, figure, 1) << " pixels differ";
    }
    Release(still.Instance());

    // Where the figure walks, the strands show instead of the picture.
    const host::Picture walking = Output(reveal, WalkingFigure, 8);
    // Compared with picture 7, the last one fed; over 50 pixels must differ by more than 8 levels
    // where strands replace the input.
    EXPECT_GT(CountDiffering(walking, WalkingFigure(7), 8), 50);
}

TEST_F(FlowBehaviourTest, Studio3DActsOnlyAboveOneThousandth) {
    struct Case {
        float studio3D;
        int minimumDiffering;  // 0: the output must equal the flat one
        int minimumLargest;
    };
    const host::Picture figure = KeyedFigure(kWidth, kHeight);
    // Reference render with no parameters set.
    const host::Picture flat = Output({}, figure, 3);
    // From 1/600 on the 3D edge (0.6 × Studio_3D) passes its own threshold and draws a tube.
    for (const Case& c : {Case{0.0005f, 0, 0}, Case{0.001f, 0, 0}, Case{0.0011f, 100, 1},
                          Case{0.002f, 500, 128}, Case{1.0f, 5000, 128}}) {
        // 0.0005 and 0.001 must leave the output identical to flat; from 0.0011 on it must differ,
        // more strongly as Studio_3D grows.
        SCOPED_TRACE(testing::Message() << "Studio_3D " << c.studio3D);
        const host::Picture out = Output({{"Studio_3D", c.studio3D}}, figure, 3);
        ASSERT_EQ(out.rgba.size(), flat.rgba.size());
        // A minimum of 0 marks the cases that must match flat byte for byte.
        if (c.minimumDiffering == 0) {
            EXPECT_EQ(CountDiffering(out, flat), 0);
        } else {
            EXPECT_GE(CountDiffering(out, flat), c.minimumDiffering);
            // A largest difference of at least 128 levels demands clearly drawn tube pixels, not
            // rounding noise.
            EXPECT_GE(LargestDifference(out, flat), c.minimumLargest);
        }
    }
}

TEST_F(FlowBehaviourTest, InertiaStreamsTheStrandsBehindAMovingBodyOnly) {
    struct Case {
        const char* name;
        std::function<host::Picture(int)> pictureAt;
        bool differs;
    };
    const host::Picture figure = KeyedFigure(kWidth, kHeight);
    // Each case renders eight frames twice from fresh instances, with Inertia 0 and 2.
    const std::vector<Case> cases = {
        {"still", [&figure](int) { return figure; }, false},
        {"walking", WalkingFigure, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const host::Picture none = Output({{"Inertia", 0.0f}}, c.pictureAt, 8);
        const host::Picture strong = Output({{"Inertia", 2.0f}}, c.pictureAt, 8);
        if (c.differs) {
            EXPECT_GT(CountDiffering(none, strong), 500);
        } else {
            // For the still figure, strong inertia must change nothing at all.
            EXPECT_EQ(CountDiffering(none, strong), 0)
                << "largest difference " << LargestDifference(none, strong);
        }
    }
}

// Every pixel of every output is a valid premultiplied colour, whatever the settings.
TEST_F(FlowBehaviourTest, EveryPixelIsValidPremultipliedColourAcrossSettings) {
    struct Case {
        const char* name;
        Settings settings;
        std::function<host::Picture(int)> pictureAt;
    };
    const host::Picture black = GreyFigure(0);
    const host::Picture white = GreyFigure(255);
    // Most cases use the walking figure so paths that depend on motion run; two use still grey
    // figures for the full-frame and luma-key cases.
    const std::vector<Case> cases = {
        {"defaults", {}, WalkingFigure},
        {"dense wide glowing unbroken",
         {{"Density", 120.0f}, {"Line_Width", 1.0f}, {"Glow", 1.0f}, {"Dash", 0.0f}, {"Palette", 5.0f}},
         WalkingFigure},
        {"sparse thin sharp broken",
         {{"Density", 4.0f}, {"Line_Width", 0.0f}, {"Glow", 0.0f}, {"Dash", 1.0f}, {"Turbulence", 0.0f}},
         WalkingFigure},
        {"fast, following the image",
         {{"Flow_Speed", 3.0f}, {"Follow_Image", 1.0f}, {"Palette", 0.0f}},
         WalkingFigure},
        {"body shown in 3D", {{"Body_Show", 1.0f}, {"Studio_3D", 1.0f}, {"Palette", 2.0f}}, WalkingFigure},
        {"full frame in 3D over black",
         {{"Scope", 0.0f}, {"Studio_3D", 1.0f}},
         [&black](int) { return black; }},
        {"partial motion reveal",
         {{"Motion_Mode", 1.0f}, {"Motion", 0.5f}, {"Motion_Sens", 1.0f}, {"Motion_Decay", 0.99f}},
         WalkingFigure},
        {"strong inertia, no smoothing",
         {{"Inertia", 2.0f}, {"Edge_Smooth", 0.0f}, {"Body_Show", 0.5f}},
         WalkingFigure},
        {"luma key over white",
         {{"Mask_Source", 1.0f}, {"Luma_Key", 1.0f}, {"Palette", 3.0f}},
         [&white](int) { return white; }},
        {"half render scale",
         {{"Render_Scale", 3.0f}, {"Body_Show", 1.0f}, {"Studio_3D", 0.5f}},
         WalkingFigure},
        {"debris sparks", {{"Material", 1.0f}, {"Debris", 1.0f}, {"Studio_3D", 0.3f}}, WalkingFigure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = Start(c.settings);
        ASSERT_TRUE(session.Ready());
        session.Play(c.pictureAt, 4);
        std::vector<float> rgba;
        std::string error;
        // Float output is read so values beyond 0..1 or non-finite values are not hidden by 8-bit
        // conversion.
        ASSERT_TRUE(session.Instance()->ReadOutputFloats(&rgba, &error)) << error;
        Release(session.Instance());
        // Exactly width × height × 4 = 129600 floats.
        ASSERT_EQ(rgba.size(), std::size_t(kWidth) * kHeight * 4);
        int notFinite = 0, outOfRange = 0, colourAboveCoverage = 0, covered = 0;
        std::string firstAbove;
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            const float* p = &rgba[i];
            notFinite +=
                !std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]) || !std::isfinite(p[3]);
            // A channel below 0 or alpha above 1 counts the pixel once.
            outOfRange += *std::min_element(p, p + 4) < 0.0f || p[3] > 1.0f;
            covered += p[3] > 0.0f;
            // Premultiplied rule: no colour channel above alpha; equality passes.
            if (std::max({p[0], p[1], p[2]}) <= p[3]) continue;
            // Only the first offender is described, with coordinates from the flat index: i = 964
            // is pixel 241, at (1, 1).
            if (colourAboveCoverage++ == 0) {
                firstAbove = "(" + std::to_string(i / 4 % kWidth) + ", " + std::to_string(i / 4 / kWidth) +
                             ") rgba×255 " + std::to_string(std::lround(p[0] * 255)) + " " +
                             std::to_string(std::lround(p[1] * 255)) + " " +
                             std::to_string(std::lround(p[2] * 255)) + " " +
                             std::to_string(std::lround(p[3] * 255));
            }
        }
        EXPECT_EQ(notFinite, 0);
        EXPECT_EQ(outOfRange, 0);
        EXPECT_EQ(colourAboveCoverage, 0) << "first at " << firstAbove;
        // Every case must draw something: over 50 pixels with coverage.
        EXPECT_GT(covered, 50);
    }
}

}  // namespace
