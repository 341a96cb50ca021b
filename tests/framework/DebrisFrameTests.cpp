// Debris inside the frame: pieces frozen while it is off and resumed when it is on again, the
// fallback to the ordinary path after a compile failure, and the release at GL de-initialisation.
// Every GL call is checked against the host's state contract.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "DebrisMaterials.h"
#include "InProcessHost.h"
#include "TargetPool.h"

namespace {

using namespace orv::test;
namespace debris = orv::fx::debris;

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;
constexpr float kSparks = 9.0f;  // "Material": the table's row kSparks - 2
// kSparks - 2 written out, used as an index into debris::kMaterials.
constexpr int kSparksRow = 7;

// An opaque disc at horizontal offset `shift`, over transparent black.
host::Picture Disc(float shift) {
    host::Picture picture = host::Picture::Blank(kWidth, kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const float u = (x + 0.5f) / kWidth - 0.5f - shift;
            const float v = (y + 0.5f) / kHeight - 0.5f;
            // The disc is a radius of 0.3 in coordinates normalised to each side, so it is an
            // ellipse in pixels at 320x180; a shift of 0.2 moves its centre 64 pixels right.
            if (u * u * 4.0f + v * v * 4.0f > 0.36f) continue;
            std::uint8_t* p = picture.Pixel(x, y);
            p[0] = 200;
            p[1] = 120;
            p[2] = 60;
            p[3] = 255;
        }
    }
    return picture;
}

// The probe shader passes the input straight through; brokenDebris makes the debris simulation
// program fail to compile.
ProbeRecipe ShowInput(bool brokenDebris = false) {
    ProbeRecipe recipe;
    recipe.shader = "void main() { fragColor = srcPM(i_uv / maxUV); }\n";
    recipe.brokenDebris = brokenDebris;
    return recipe;
}

void Set(ProbeEffect* effect, const char* name, float value) { effect->FindParam(name)->SetValue(value); }

// Reads the current side of each debris state texture as a 96 by 1 row of four floats per texel.
std::array<std::vector<float>, debris::kStateTextures> ReadPieces(const ProbeEffect* effect) {
    const debris::DebrisState& state = effect->GetPipelineState().debris;
    std::array<std::vector<float>, debris::kStateTextures> texels;
    for (int t = 0; t < debris::kStateTextures; ++t) texels[t] = ReadTexture(state.Current(t).texture, 96, 1);
    return texels;
}

// A piece counts as living when the first channel of its texel in state texture 1 is above zero.
int Living(const std::array<std::vector<float>, debris::kStateTextures>& pieces) {
    int living = 0;
    for (int i = 0; i < debris::kPieces; ++i) living += pieces[1][i * 4] > 0.0f;
    return living;
}

TEST(DebrisFrames, PiecesFreezeWhileDebrisIsOffAndResumeWhenItIsOn) {
    InProcessHost host(kWidth, kHeight);
    ASSERT_TRUE(host.Ready());
    SetNextProbe(ShowInput());
    ProbeEffect* effect = host.Instantiate();
    ASSERT_NE(effect, nullptr);
    Set(effect, "Material", kSparks);
    Set(effect, "Debris", 1.0f);
    double time = 0.0;
    int frame = 0;
    // Each call advances the frame and the host clock by 1/30 s and moves the disc on a sine, so
    // it keeps moving and sheds sparks.
    auto next = [&] {
        ++frame;
        return host.Frame(effect, Disc(0.2f * std::sin(frame * 0.3f)), time += 1 / 30.0);
    };
    for (int i = 0; i < 12; ++i) ASSERT_EQ(next(), FF_SUCCESS);
    const debris::DebrisState& state = effect->GetPipelineState().debris;
    const auto frozen = ReadPieces(effect);
    ASSERT_GT(Living(frozen), 0) << "a moving disc sheds sparks";
    // The debris state's own frame count and ptime are kept to show they stop while debris is off.
    const auto frames = state.frameCount;
    const float ptime = state.ptime;
    EXPECT_EQ(frames, 12u);

    struct Off {
        const char* what;
        const char* param;
        float value;
    };
    // Each way of switching off starts again from sparks at full Debris, so only the one parameter
    // differs.
    for (const Off& off : {Off{"Material None", "Material", 0.0f}, Off{"Debris 0.001", "Debris", 0.001f},
                           Off{"Debris 0", "Debris", 0.0f}}) {
        SCOPED_TRACE(off.what);
        Set(effect, "Material", kSparks);
        Set(effect, "Debris", 1.0f);
        Set(effect, off.param, off.value);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(next(), FF_SUCCESS);
        // Three frames with debris off leave pieces, frame count and ptime exactly as they were,
        // though the host clock moved on.
        EXPECT_EQ(ReadPieces(effect), frozen);
        EXPECT_EQ(state.frameCount, frames);
        EXPECT_EQ(state.ptime, ptime);
    }
    Set(effect, "Material", kSparks);
    Set(effect, "Debris", 1.0f);
    // Back on, one frame adds 1 to the count and 1/30 s to ptime: the nine frames drawn while it
    // was off are not caught up.
    ASSERT_EQ(next(), FF_SUCCESS);
    EXPECT_EQ(state.frameCount, frames + 1);
    EXPECT_NEAR(state.ptime, ptime + 1 / 30.0f, 1e-4f);
    EXPECT_NE(ReadPieces(effect), frozen) << "the pieces move on from where they stopped";
    host.Deinstantiate(effect);
    // Violations lists every breach of the host's GL state contract the host recorded.
    for (const std::string& violation : host.Violations()) ADD_FAILURE() << violation;
}

// Two instances see the same frames: one with debris that cannot compile, one without debris.
TEST(DebrisFrames, ACompileFailureSwitchesDebrisOffAndTheFrameFallsBackToTheOrdinaryPath) {
    InProcessHost host(kWidth, kHeight);
    ASSERT_TRUE(host.Ready());
    SetNextProbe(ShowInput(true));
    ProbeEffect* broken = host.Instantiate();
    SetNextProbe(ShowInput());
    ProbeEffect* plain = host.Instantiate();
    ASSERT_NE(broken, nullptr);
    ASSERT_NE(plain, nullptr);
    Set(broken, "Material", kSparks);
    Set(broken, "Debris", 1.0f);

    // The compile error is printed to the standard output, so it is captured to check it appears
    // once.
    testing::internal::CaptureStdout();
    double time = 0.0;
    for (float scale : {1.0f, 3.0f}) {  // direct drawing, then the scaled target and its blit
        SCOPED_TRACE(scale);
        Set(broken, "Render_Scale", scale);
        Set(plain, "Render_Scale", scale);
        for (int frame = 0; frame < 3; ++frame) {
            time += 1 / 30.0;
            const host::Picture input = Disc(0.05f * frame);
            // The plain instance is drawn first and its output read as the expected bytes; the
            // broken one must match them exactly.
            ASSERT_EQ(host.Frame(plain, input, time), FF_SUCCESS);
            const host::Picture expected = host.ReadOutput();
            ASSERT_EQ(host.Frame(broken, input, time), FF_SUCCESS);
            EXPECT_EQ(host.ReadOutput().rgba, expected.rgba);
        }
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("Fragment Shader error: broken_sim.glsl:2(", 0), 0u) << printed;
    // One line in all over six frames: the failed compile is not retried.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << "compiled once, not every frame";
    const debris::DebrisState& state = broken->GetPipelineState().debris;
    EXPECT_TRUE(state.compileFailed);
    EXPECT_FALSE(state.programs.AnyReady()) << "every debris program is released";
    // No piece textures exist and no debris frame was counted.
    EXPECT_FALSE(state.pieces.slots[0].state[0].Exists());
    EXPECT_EQ(state.frameCount, 0u);
    host.Deinstantiate(broken);
    host.Deinstantiate(plain);
    for (const std::string& violation : host.Violations()) ADD_FAILURE() << violation;
}

TEST(DebrisFrames, GLDeinitialisationReleasesEveryDebrisResource) {
    InProcessHost host(kWidth, kHeight);
    ASSERT_TRUE(host.Ready());
    SetNextProbe(ShowInput());
    ProbeEffect* effect = host.Instantiate();
    ASSERT_NE(effect, nullptr);
    Set(effect, "Material", kSparks);
    for (int frame = 0; frame < 2; ++frame)
        ASSERT_EQ(host.Frame(effect, Disc(0.1f * frame), frame / 30.0), FF_SUCCESS);

    const debris::DebrisState& state = effect->GetPipelineState().debris;
    // The effect image is made at the full frame size, 320x180.
    EXPECT_EQ(state.effectImage.Target().width, static_cast<int>(kWidth));
    EXPECT_EQ(state.effectImage.Target().height, static_cast<int>(kHeight));
    // Every texture debris owns: the tiles, the effect image, and each piece slot's atlas and
    // state textures.
    std::vector<GLuint> textures = {state.tiles.texture, state.effectImage.Target().texture};
    for (const debris::PieceSlot& slot : state.pieces.slots) {
        textures.push_back(slot.atlas.texture);
        for (const auto& texture : slot.state) textures.push_back(texture.texture);
    }
    // The render program for the spark material's shape, looked up through its table row.
    const GLuint program =
        state.programs.render[debris::ShapeProgram(debris::kMaterials[kSparksRow].mShape)].GetGLID();
    // GL object queries answer for the current context, so the host's context is made current
    // first.
    host.Context().MakeCurrent();
    for (GLuint texture : textures) ASSERT_TRUE(glIsTexture(texture));
    ASSERT_TRUE(glIsProgram(program));

    // After the instance is gone the queries are repeated on the same context: no texture or
    // program may remain.
    host.Deinstantiate(effect);
    host.Context().MakeCurrent();
    for (GLuint texture : textures) EXPECT_FALSE(glIsTexture(texture));
    EXPECT_FALSE(glIsProgram(program));
    // No shared pool entry remains for this context.
    for (const auto& entry : orv::fx::PoolSnapshot()) EXPECT_NE(entry.context, host.Context().Native());
    for (const std::string& violation : host.Violations()) ADD_FAILURE() << violation;
}

}  // namespace
