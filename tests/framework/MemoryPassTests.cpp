// Past frames, the pre pass and the state memory, driven through plugMain with effects that
// switch them on.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

#include "InProcessHost.h"

namespace {

using namespace orv::test;

// Frame reads the centre pixel, (64, 16) at this size.
constexpr std::uint32_t kWidth = 128;
constexpr std::uint32_t kHeight = 32;

// An opaque picture of one red level: it passes the input stabiliser unchanged.
host::Picture Red(std::uint8_t red) {
    // Only red and alpha are set; green and blue stay as the blank picture left them.
    host::Picture picture = host::Picture::Blank(kWidth, kHeight);
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = red;
        picture.rgba[i + 3] = 255;
    }
    return picture;
}

// The constructor leaves effect null when the host is not ready or instantiation fails; tests
// catch this with ASSERT_NE before any frame.
struct MemoryRun {
    InProcessHost host{kWidth, kHeight};
    ProbeEffect* effect = nullptr;

    explicit MemoryRun(const ProbeRecipe& recipe) {
        if (!host.Ready()) return;
        SetNextProbe(recipe);
        effect = host.Instantiate();
    }
    // Deinstantiation runs before violations are reported, so any violations from that last call
    // are reported too.
    ~MemoryRun() {
        if (effect != nullptr) host.Deinstantiate(effect);
        for (const std::string& violation : host.Violations()) ADD_FAILURE() << violation;
    }
    // Returns a pointer into output that stays valid only until the next Frame overwrites it.
    const std::uint8_t* Frame(std::uint8_t red, double time) {
        EXPECT_EQ(host.Frame(effect, Red(red), time), FF_SUCCESS);
        output = host.ReadOutput();
        return output.Pixel(kWidth / 2, kHeight / 2);
    }
    const orv::fx::MemoryState& Memory() const { return effect->GetPipelineState().memory; }
    host::Picture output;
};

// Each output channel is the red of one echo slot, so slots 0 to 3 appear as the output's R, G, B
// and A bytes.
const char* kEchoProbe =
    "void main() {\n"
    "    vec2 uv = i_uv / maxUV;  // no bodyVel, no inertia: the probe takes no generic displacement\n"
    "    fragColor = vec4(echoAt(0, uv).r, echoAt(1, uv).r, echoAt(2, uv).r, echoAt(3, uv).r);\n"
    "}\n";

TEST(PastFrames, NewestFirstWithTheOldestRepeatedBeyondTheCount) {
    ProbeRecipe recipe{kEchoProbe};
    recipe.pastFrames = 2;
    MemoryRun run(recipe);
    ASSERT_NE(run.effect, nullptr);
    struct Step {
        std::uint8_t red;
        double time;
        std::uint8_t echo[4];
    };
    // With two past frames, slots 2 and 3 lie beyond the count and repeat slot 1, the oldest.
    const Step steps[] = {
        {40, 1.0, {40, 40, 40, 40}},      // first frame: every slot filled
        {80, 1.0625, {40, 40, 40, 40}},   // before the 0.1 s interval: no capture
        {120, 1.125, {120, 40, 40, 40}},  // captured; the older of two repeats
        {160, 1.25, {160, 120, 120, 120}},
        {200, 3.00, {200, 200, 200, 200}},  // a pause over 1.5 s refills every slot
    };
    for (const Step& step : steps) {
        const std::uint8_t* p = run.Frame(step.red, step.time);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i], step.echo[i]) << "t " << step.time << " echoTex" << i;
    }
}

TEST(PastFrames, AgesCountFromEachCaptureAndDelayIsAtLeastTwoHundredths) {
    ProbeRecipe recipe;
    recipe.shader =
        "void main() { fragColor = echoAge * 10.0 + vec4(0.0, 0.0, 0.0, float(echoCount) / 8.0); }\n";
    recipe.pastFrames = 4;
    recipe.delay = 0.01f;
    MemoryRun run(recipe);
    ASSERT_NE(run.effect, nullptr);
    run.Frame(10, 2.0);
    EXPECT_EQ(run.Memory().echoWriteIndex, 0);
    int captures = 0;
    double last = run.Memory().lastCaptureTime;
    // A capture shows as a change in lastCaptureTime. With steps of 1/64 s and a floor of 0.02 s,
    // only every second frame is far enough from the last capture (2/64 = 0.03125 s), which gives
    // 4 captures in 8 frames.
    for (int i = 1; i <= 8; ++i) {
        run.Frame(10, 2.0 + i / 64.0);  // 0.0156 s apart: below the floor of 0.02 s
        if (run.Memory().lastCaptureTime != last) ++captures;
        last = run.Memory().lastCaptureTime;
    }
    EXPECT_EQ(captures, 4) << "a capture every second frame, not every frame";
    run.Frame(10, 5.0);  // after a pause every slot holds this frame
    // Red, green and blue carry the ages of slots 0 to 2 times 10, and alpha adds echoCount / 8.
    const std::uint8_t* p = run.output.Pixel(3, 3);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    run.Frame(10, 5.015625);  // 1/64 s later, no capture: every age is 1/64 s
    p = run.output.Pixel(3, 3);
    // An age of 1/64 s times 10 is 0.156, about 40 out of 255.
    EXPECT_NEAR(p[0], 10.0 / 64.0 * 255, 1.0);
    // (0.156 + 0.5) * 255 is about 167.
    EXPECT_NEAR(p[3], (10.0 / 64.0 + 4 / 8.0) * 255, 1.0);  // echoCount 4
}

TEST(PrePass, AFixedSizeGivesAFloatTargetOfExactlyThatSize) {
    ProbeRecipe recipe;
    recipe.shader =
        "vec4 fxPre(vec2 uv) { return vec4(0.25, 0.5, uv.x < 2.0 ? 0.75 : 0.0, 1.0); }\n"
        "void main() { fragColor = preAt(i_uv / maxUV); }\n";
    recipe.pre = true;
    recipe.preFixedWidth = 64;
    recipe.preFixedHeight = 36;
    MemoryRun run(recipe);
    ASSERT_NE(run.effect, nullptr);
    const std::uint8_t* p = run.Frame(10, 1.0);
    const auto& target = run.effect->GetPipelineState().memory.preTex;
    EXPECT_EQ(target.width, 64);
    EXPECT_EQ(target.height, 36);
    EXPECT_EQ(target.internalFormat, static_cast<GLenum>(GL_RGBA32F));
    // The centre reads the pre target's 0.25, 0.5 and 0.75 scaled to bytes: 64, 128 and 191.
    EXPECT_NEAR(p[0], 64, 1);
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_NEAR(p[2], 191, 1);
}

// Each state step adds stateDt to red and its iteration index to green, so red sums the time steps
// and green sums the indices.
const char* kStateProbe =
    "vec4 fxState(vec2 uv) { return stateAt(uv) + vec4(stateDt, float(stateIter), 0.0, 0.0); }\n"
    "void main() { fragColor = vec4(stateAt(i_uv / maxUV).rg, 0.0, 1.0); }\n";

float StateRed(MemoryRun& run) {
    run.host.Context().MakeCurrent();
    const auto& target = run.effect->GetPipelineState().memory.state.current();
    // Index (5 * width + 5) * 4 picks the red float of texel (5, 5).
    return ReadTexture(target.texture, target.width, target.height)[(5 * target.width + 5) * 4];
}

TEST(StateMemory, AccumulatesAndClearsAfterAPause) {
    ProbeRecipe recipe;
    recipe.shader = kStateProbe;
    recipe.state = true;
    MemoryRun run(recipe);
    ASSERT_NE(run.effect, nullptr);
    run.Frame(10, 1.0);
    EXPECT_EQ(run.effect->GetPipelineState().memory.state.current().width, static_cast<int>(kWidth));
    EXPECT_NEAR(StateRed(run), 1 / 60.0f, 1e-4) << "a new pair starts cleared, with stateDt 1/60";
    // 0.05 s later, the state keeps its earlier 1/60 in red and adds 0.05.
    run.Frame(10, 1.05);
    EXPECT_NEAR(run.Memory().stateDt, 0.05f, 1e-6);
    EXPECT_NEAR(StateRed(run), 1 / 60.0f + 0.05f, 1e-3);
    run.Frame(10, 2.5);  // more than 1 s later
    // After the pause, stateDt falls back to 1/60 and the cleared state holds only that single
    // step.
    EXPECT_NEAR(run.Memory().stateDt, 1 / 60.0f, 1e-7);
    EXPECT_NEAR(StateRed(run), 1 / 60.0f, 1e-4);
}

TEST(StateMemory, EachIterationReadsWhatThePreviousOneWrote) {
    ProbeRecipe recipe;
    recipe.shader = kStateProbe;
    recipe.state = true;
    recipe.stateIterations = 3;
    MemoryRun run(recipe);
    ASSERT_NE(run.effect, nullptr);
    run.Frame(10, 1.0);
    run.host.Context().MakeCurrent();
    const auto& target = run.effect->GetPipelineState().memory.state.current();
    const std::vector<float> texels = ReadTexture(target.texture, target.width, target.height);
    // Three iterations in the first frame each add 1/60, giving 3/60 in the red of texel 0.
    EXPECT_NEAR(texels[0], 3 / 60.0f, 1e-4);
    EXPECT_NEAR(texels[1], 0 + 1 + 2, 1e-3) << "stateIter counts 0, 1, 2";
}

}  // namespace
