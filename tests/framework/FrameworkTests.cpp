// The framework around an effect, driven in this process through plugMain with test effects:
// program sharing, compile failures, the GL state a host gets back, render targets and the
// shared pool, warm-up and re-initialisation.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "InProcessHost.h"
#include "PassTimer.h"
#include "PlugMain.h"
#include "TargetPool.h"
#include "ffglex/ProgramCache.h"

namespace {

using namespace orv::test;

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

// An opaque disc whose centre moves with `shift`, over transparent black.
host::Picture Disc(std::uint32_t width, std::uint32_t height, float shift = 0.0f) {
    host::Picture picture = host::Picture::Blank(width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / width - 0.5f - shift;
            const float v = (y + 0.5f) / height - 0.5f;
            if (u * u * 4.0f + v * v * 4.0f > 0.36f) continue;
            std::uint8_t* p = picture.Pixel(x, y);
            p[0] = 200;
            // Green steps with x modulo 7, from 100 up to 185, so the disc is not one flat colour.
            p[1] = static_cast<std::uint8_t>(100 + 100 * (x % 7) / 7);
            p[2] = 60;
            p[3] = 255;
        }
    }
    return picture;
}

// The probe's output depends on the mask field, the motion field and the body velocity, so every
// analysis pass shows in its pixels.
const char* kFieldProbe =
    "void main() {\n"
    "    vec2 uv = i_uv / maxUV;\n"
    "    fragColor = vec4(field(uv).r, motionAt(uv).r, 0.5 + bodyVel(uv).x * 0.1, 1.0);\n"
    "}\n";

// Keeps the program cache entries that belong to one GL context.
std::vector<ffglex::ProgramCache::EntryInfo> EntriesOf(void* context) {
    std::vector<ffglex::ProgramCache::EntryInfo> entries;
    for (const auto& entry : ffglex::ProgramCache::Instance().Snapshot()) {
        if (entry.context == context) entries.push_back(entry);
    }
    return entries;
}

// Keeps the shared target pool entries that belong to one GL context.
std::vector<orv::fx::PoolEntryInfo> PoolOf(void* context) {
    std::vector<orv::fx::PoolEntryInfo> entries;
    for (const auto& entry : orv::fx::PoolSnapshot()) {
        if (entry.context == context) entries.push_back(entry);
    }
    return entries;
}

// Makes the host's context current and returns its native handle, the key that cache and pool
// entries carry.
void* CurrentContext(InProcessHost& host) {
    host.Context().MakeCurrent();
    return host.Context().Native();
}

TEST(ProgramSharing, InstancesOfOneEffectShareProgramsAndTheLastUserDeletesThem) {
    InProcessHost host(kWidth, kHeight);
    ASSERT_TRUE(host.Ready());
    SetNextProbe({kFieldProbe});
    ProbeEffect* first = host.Instantiate();
    ASSERT_NE(first, nullptr);
    void* context = CurrentContext(host);
    const auto once = EntriesOf(context);
    ASSERT_FALSE(once.empty());
    // After one instance every program it uses has a use count of 1.
    for (const auto& entry : once) EXPECT_EQ(entry.useCount, 1);

    ProbeEffect* second = host.Instantiate();
    ASSERT_NE(second, nullptr);
    const auto twice = EntriesOf(context);
    // A second instance of the same effect adds no entry; each entry's count goes to 2.
    ASSERT_EQ(twice.size(), once.size());
    for (const auto& entry : twice) EXPECT_EQ(entry.useCount, 2);

    host.Deinstantiate(first);
    for (const auto& entry : EntriesOf(context)) EXPECT_EQ(entry.useCount, 1);
    // The remaining instance still draws after the first one is gone.
    EXPECT_EQ(host.Frame(second, Disc(kWidth, kHeight), 1.0), FF_SUCCESS);

    host.Deinstantiate(second);
    // With the last user gone its entries leave the cache and the GL programs are deleted.
    EXPECT_TRUE(EntriesOf(context).empty());
    host.Context().MakeCurrent();
    for (const auto& entry : twice) EXPECT_FALSE(glIsProgram(entry.program));
    EXPECT_TRUE(host.Violations().empty()) << host.Violations().front();
}

TEST(ParameterDisplay, LongValuesStayInsideTheSixteenByteBuffer) {
    InProcessHost host(kWidth, kHeight);
    ASSERT_TRUE(host.Ready());
    ProbeRecipe recipe{kFieldProbe};
    recipe.hugeRange = true;
    SetNextProbe(recipe);
    ProbeEffect* effect = host.Instantiate();
    ASSERT_NE(effect, nullptr);
    // FFMixed is a union: the pointer is cleared first so the whole value is zero, then UIntValue
    // 0 selects parameter 0.
    FFMixed index;
    index.PointerValue = nullptr;
    index.UIntValue = 0;
    ASSERT_EQ(effect->GetParam(0)->GetName(), "Huge");
    ASSERT_TRUE(effect->SetFloatParameter(0, 1e20f));
    const char* text =
        static_cast<const char*>(ff::PlugMain(ff::GetParameterDisplay, index, effect).PointerValue);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "100000002004087");  // "%f" of 1e20f cut to 15 characters and a zero
    ASSERT_TRUE(effect->SetFloatParameter(0, 0.35f));
    text = static_cast<const char*>(ff::PlugMain(ff::GetParameterDisplay, index, effect).PointerValue);
    // A short value is printed whole with the six decimals of "%f".
    EXPECT_STREQ(text, "0.350000");
    host.Deinstantiate(effect);
}

TEST(PerFrameUniforms, CarryTheClockTempoViewportAndParameters) {
    InProcessHost host(kWidth, kHeight);
    ASSERT_TRUE(host.Ready());
    ProbeRecipe recipe;
    recipe.shader =
        "void main() {\n"
        "    // bodyVel is not used: keeps the probe free of the generic displacement\n"
        "    fragColor = vec4(time / 8.0, float(frame) / 8.0, bpm / 240.0 + resolution.x / 3200.0, Luma_Key "
        "+ phase);\n"
        "}\n";
    SetNextProbe(recipe);
    ProbeEffect* effect = host.Instantiate();
    ASSERT_NE(effect, nullptr);
    effect->FindParam("Luma_Key")->SetValue(0.25f);
    // 120 bpm and phase 0.5, as the probe's blue and alpha channels read them.
    host.SetBeat(effect, 120.0f, 0.5f);
    const host::Picture disc = Disc(kWidth, kHeight);
    ASSERT_EQ(host.Frame(effect, disc, 4097.0), FF_SUCCESS);  // the demo clock wraps at 4096 s
    ASSERT_EQ(host.Frame(effect, disc, 4098.0), FF_SUCCESS);
    const host::Picture out = host.ReadOutput();
    const std::uint8_t* p = out.Pixel(10, 10);
    EXPECT_NEAR(p[0], 2.0 / 8.0 * 255, 1.0);    // time 2 s
    EXPECT_NEAR(p[1], 2.0 / 8.0 * 255, 1.0);    // second frame
    EXPECT_NEAR(p[2], (0.5 + 0.1) * 255, 1.0);  // bpm 120, resolution 320
    EXPECT_NEAR(p[3], 0.75 * 255, 1.0);         // Luma_Key 0.25, phase 0.5
    host.Deinstantiate(effect);
}

TEST(CompileFailure, PrintsTheDriversMessageAndFailsTheInstantiation) {
    InProcessHost host(kWidth, kHeight);
    ASSERT_TRUE(host.Ready());
    ProbeRecipe broken;
    broken.shader =
        "// a probe whose third line is broken\n\nvoid main() { fragColor = vec4(undefinedThing); }\n";
    SetNextProbe(broken);
    const std::size_t liveBefore = ff::LiveInstanceCount();
    testing::internal::CaptureStdout();
    ProbeEffect* effect = host.Instantiate();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(effect, nullptr);
    // A failed instantiation leaves no live instance behind.
    EXPECT_EQ(ff::LiveInstanceCount(), liveBefore);
    EXPECT_EQ(printed.rfind("Fragment Shader error: ", 0), 0u) << printed;
    EXPECT_NE(printed.find("undefinedThing"), std::string::npos) << printed;
    EXPECT_EQ(printed.rfind("Fragment Shader error: effect.glsl:3(", 0), 0u)
        << "the effect's own line: " << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << "one line per message";
    // Nothing of the failed effect stays in the program cache for this context.
    EXPECT_TRUE(EntriesOf(CurrentContext(host)).empty());
    EXPECT_TRUE(host.Violations().empty()) << host.Violations().front();
}

TEST(HostContract, EveryFramePathHandsBackTheDefaultState) {
    InProcessHost host(kWidth, kHeight);
    ASSERT_TRUE(host.Ready());
    ProbeRecipe recipe{kFieldProbe};
    recipe.make3D = true;
    SetNextProbe(recipe);
    ProbeEffect* effect = host.Instantiate();
    ASSERT_NE(effect, nullptr);
    const host::Picture disc = Disc(kWidth, kHeight);
    struct Path {
        const char* what;
        const char* param;
        float value;
    };
    // Parameters accumulate: each path keeps the settings of those before it, e.g. "debris at full
    // size" still has Motion_Mode 1, Scope 0 and Studio_3D 1.
    const Path paths[] = {
        {"first frame makes the field grid", nullptr, 0},
        {"direct", nullptr, 0},
        {"scaled with blit", "Render_Scale", 3},
        {"motion reveal", "Motion_Mode", 1},
        {"full frame without stabiliser", "Scope", 0},
        {"3D relief", "Studio_3D", 1},
        {"debris over the scaled size", "Material", 9},
        {"debris at full size", "Render_Scale", 1},
        {"debris off again", "Material", 0},
    };
    double time = 0.0;
    for (const Path& path : paths) {
        if (path.param != nullptr) effect->FindParam(path.param)->SetValue(path.value);
        // Every path is drawn twice in a row, each frame 1/60 s after the last.
        EXPECT_EQ(host.Frame(effect, disc, time += 1 / 60.0), FF_SUCCESS) << path.what;
        EXPECT_EQ(host.Frame(effect, disc, time += 1 / 60.0), FF_SUCCESS) << path.what;
    }
    const host::Picture before = host.ReadOutput();
    // A frame without an input fails and must leave the output as it was.
    EXPECT_EQ(host.FrameWithoutInput(effect, time += 1 / 60.0), FF_FAIL);
    EXPECT_EQ(host.ReadOutput().rgba, before.rgba) << "a failed frame draws nothing";
    host.Deinstantiate(effect);
    for (const std::string& violation : host.Violations()) ADD_FAILURE() << violation;
}

TEST(FieldGrid, FirstFrameMakesItAndAResizeRemakesOnlyWhatChanged) {
    InProcessHost host(kWidth, kHeight);
    ASSERT_TRUE(host.Ready());
    SetNextProbe({kFieldProbe});
    ProbeEffect* effect = host.Instantiate();
    ASSERT_NE(effect, nullptr);
    const auto& state = effect->GetPipelineState();
    EXPECT_FALSE(state.mask.Exists()) << "targets are made lazily by the first frame";

    ASSERT_EQ(host.Frame(effect, Disc(kWidth, kHeight), 0.5), FF_SUCCESS);
    // The field grid is 480 texels across with its height by the aspect: 480 * 180 / 320 = 270.
    EXPECT_EQ(state.mask.width, 480);
    EXPECT_EQ(state.mask.height, 270);
    EXPECT_EQ(state.motionField.current().height, 270);
    // After one frame both warm-up counters stand at 1 and the interval starts at 1/60 s.
    EXPECT_EQ(state.warmUp.physics, 1);
    EXPECT_EQ(state.warmUp.fieldStabiliser, 1);
    EXPECT_NEAR(state.clock.interval, 1 / 60.0f, 1e-7);
    EXPECT_EQ(state.stabiliser.current().width, static_cast<int>(kWidth));
    EXPECT_FALSE(state.inertiaField.Exists()) << "no generic inertia: the probe reads bodyVel";
    // The pair was cleared when made: the texture not yet drawn holds transparent black.
    host.Context().MakeCurrent();
    // The texture of the pair not yet drawn into is read.
    const auto untouched = ReadTexture(state.stabiliser.other().texture, kWidth, kHeight);
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](float v) { return v == 0.0f; }));

    const GLuint stabiliserTexture = state.stabiliser.current().texture;
    // Only the viewport becomes 320x240; the input stays 320x180, so the grid becomes 480 * 240 /
    // 320 = 360 tall.
    host.Resize(effect, 320, 240);
    ASSERT_EQ(host.Frame(effect, Disc(kWidth, kHeight), 0.52), FF_SUCCESS);
    EXPECT_EQ(state.mask.height, 360);
    EXPECT_EQ(state.physics.current().physField.height, 360);
    EXPECT_EQ(state.warmUp.physics, 1) << "new field textures restart their warm-up";
    EXPECT_NEAR(state.clock.interval, 1 / 60.0f, 1e-7) << "and the frame clock";
    // The input did not change size, so its stabiliser pair stayed as it was.
    EXPECT_TRUE(state.stabiliser.current().texture == stabiliserTexture ||
                state.stabiliser.other().texture == stabiliserTexture);
    host.Deinstantiate(effect);
    EXPECT_TRUE(host.Violations().empty()) << host.Violations().front();
}

TEST(SharedPool, InstancesOnOneContextShareTheScaledTargetAndOtherContextsDoNot) {
    InProcessHost host(kWidth, kHeight);
    InProcessHost other(kWidth, kHeight);
    ASSERT_TRUE(host.Ready() && other.Ready());
    SetNextProbe({kFieldProbe});
    ProbeEffect* a = host.Instantiate();
    ProbeEffect* b = host.Instantiate();
    ProbeEffect* c = other.Instantiate();
    ASSERT_TRUE(a && b && c);
    for (ProbeEffect* effect : {a, b, c}) effect->FindParam("Render_Scale")->SetValue(3.0f);
    const host::Picture disc = Disc(kWidth, kHeight);
    ASSERT_EQ(host.Frame(a, disc, 0.1), FF_SUCCESS);
    ASSERT_EQ(host.Frame(b, disc, 0.1), FF_SUCCESS);
    ASSERT_EQ(other.Frame(c, disc, 0.1), FF_SUCCESS);

    void* context = CurrentContext(host);
    void* otherContext = CurrentContext(other);
    auto shared = PoolOf(context);
    // The two instances on one context share a single scaled target, 160x90, with two references;
    // the other context has its own with one.
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].references, 2);
    EXPECT_EQ(shared[0].width, 160);
    EXPECT_EQ(shared[0].height, 90);
    ASSERT_EQ(PoolOf(otherContext).size(), 1u);
    EXPECT_EQ(PoolOf(otherContext)[0].references, 1);

    host.Deinstantiate(a);
    shared = PoolOf(context);
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].references, 1);
    // The shared texture outlives the first instance while one reference remains, and is deleted
    // with the last.
    const GLuint texture = shared[0].texture;
    host.Context().MakeCurrent();
    EXPECT_TRUE(glIsTexture(texture));
    host.Deinstantiate(b);
    EXPECT_TRUE(PoolOf(context).empty());
    host.Context().MakeCurrent();
    EXPECT_FALSE(glIsTexture(texture));
    other.Deinstantiate(c);
    EXPECT_TRUE(PoolOf(otherContext).empty());
    EXPECT_TRUE(host.Violations().empty()) << host.Violations().front();
    EXPECT_TRUE(other.Violations().empty()) << other.Violations().front();
}

// Frames of a disc moving right, so motion, physics and stabiliser all carry history.
host::Picture RenderMotion(InProcessHost& host, ProbeEffect* effect, int frames, double start) {
    // The disc moves 0.01 of the width, 3.2 pixels, per frame, frames 1/60 s apart from `start`;
    // the last frame's output is returned.
    for (int i = 0; i < frames; ++i) {
        EXPECT_EQ(host.Frame(effect, Disc(kWidth, kHeight, 0.01f * i), start + i / 60.0), FF_SUCCESS);
    }
    return host.ReadOutput();
}

TEST(Reinitialisation, GivesTheSameFramesAsAFreshInstance) {
    InProcessHost host(kWidth, kHeight);
    ASSERT_TRUE(host.Ready());
    SetNextProbe({kFieldProbe});
    ProbeEffect* fresh = host.Instantiate();
    ASSERT_NE(fresh, nullptr);
    // Six frames from 3.0 s on a new instance give the expected bytes.
    const host::Picture expected = RenderMotion(host, fresh, 6, 3.0);
    host.Deinstantiate(fresh);

    ProbeEffect* reused = host.Instantiate();
    ASSERT_NE(reused, nullptr);
    // Nine frames from another time leave history in motion, physics and stabiliser that
    // re-initialisation must clear.
    RenderMotion(host, reused, 9, 1.0);
    host.Context().MakeCurrent();
    // DeInitGL drops the targets, then InitGL over the full viewport; the same six frames must
    // then match the fresh instance byte for byte.
    ASSERT_EQ(reused->DeInitGL(), FF_SUCCESS);
    EXPECT_FALSE(reused->GetPipelineState().mask.Exists());
    ASSERT_EQ(reused->InitGL({0, 0, kWidth, kHeight}), FF_SUCCESS);
    EXPECT_EQ(RenderMotion(host, reused, 6, 3.0).rgba, expected.rgba);
    host.Deinstantiate(reused);
}

std::vector<std::string> LinesOf(std::FILE* file) {
    std::vector<std::string> lines;
    // Each call rewinds first, so it rereads the whole report; a line longer than 255 characters
    // comes back in several pieces.
    std::rewind(file);
    char line[256] = {};
    while (std::fgets(line, sizeof(line), file) != nullptr) lines.emplace_back(line);
    return lines;
}

TEST(PassTimes, EveryDrawnFrameTimesItsEightSectionsAndReportsEveryThirtieth) {
    InProcessHost host(kWidth, kHeight);
    ASSERT_TRUE(host.Ready());
    SetNextProbe({kFieldProbe});
    ProbeEffect* effect = host.Instantiate();
    ASSERT_NE(effect, nullptr);
    std::FILE* report = std::tmpfile();
    ASSERT_NE(report, nullptr);
    orv::fx::PassTimer::SetOutput(report);
    orv::fx::PassTimer::Enable(true);
    // 29 frames print nothing, the 30th prints the first report line, and 30 more print the
    // second.
    RenderMotion(host, effect, 29, 0.0);
    const std::size_t after29 = LinesOf(report).size();
    RenderMotion(host, effect, 1, 29 / 30.0);
    const std::size_t after30 = LinesOf(report).size();
    RenderMotion(host, effect, 30, 1.0);
    orv::fx::PassTimer::Enable(false);
    orv::fx::PassTimer::SetOutput(nullptr);
    host.Deinstantiate(effect);

    EXPECT_EQ(after29, 0u);
    EXPECT_EQ(after30, 1u);
    const std::vector<std::string> lines = LinesOf(report);
    std::fclose(report);
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) {
        // Parses the eight section times in the order of the report line.
        float ms[8];
        ASSERT_EQ(
            std::sscanf(line.c_str(),
                        "passes ms: stab %f fields %f hist %f pre %f state %f main %f blit %f debris %f",
                        &ms[0], &ms[1], &ms[2], &ms[3], &ms[4], &ms[5], &ms[6], &ms[7]),
            8)
            << line;
        // Fields (1) and main (5) always draw here; sections 2, 3, 4, 6 and 7 must report exactly
        // 0 with this probe and the default parameters.
        EXPECT_GT(ms[1], 0.0f) << "fields: " << line;
        EXPECT_GT(ms[5], 0.0f) << "main: " << line;
        for (const int empty : {2, 3, 4, 6, 7})
            EXPECT_EQ(ms[empty], 0.0f)
                << orv::fx::PassTimer::kSectionLabels[empty] << " draws nothing: " << line;
    }
    EXPECT_TRUE(host.Violations().empty()) << host.Violations().front();
}

// The main program is drawn in variants without the 3D relief or the motion reveal when the
// parameters cannot reach them; each must draw the very bytes of the program that keeps both.
// They are compiled one a frame after GL initialisation, so the first frame draws with the full
// program and every variant is in use by the fourth.
TEST(MainVariants, DrawExactlyWhatTheFullProgramDraws) {
    struct Case {
        float studio3D;
        float motionMode;
        float motion;
    };
    const Case cases[] = {{0.0f, 0.0f, 1.0f}, {0.001f, 0.0f, 1.0f}, {0.5f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.001f},
                          {0.0f, 1.0f, 0.6f}, {0.0f, 0.4f, 1.0f},   {0.7f, 1.0f, 1.0f}};
    InProcessHost host(kWidth, kHeight);
    ASSERT_TRUE(host.Ready());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Studio_3D " << c.studio3D << ", Motion_Mode " << c.motionMode
                                        << ", Motion " << c.motion);
        // Slot by the blocks kept: bit 0 the relief, bit 1 the reveal; slot 3 is the full program.
        const int slot = (c.studio3D > 0.001f ? 1 : 0) | (c.motionMode > 0.5f && c.motion > 0.001f ? 2 : 0);
        std::vector<host::Picture> outputs;
        for (const bool full : {false, true}) {
            ProbeRecipe recipe{kFieldProbe};
            recipe.make3D = true;
            recipe.fullMainProgram = full;
            SetNextProbe(recipe);
            ProbeEffect* effect = host.Instantiate();
            ASSERT_NE(effect, nullptr);
            effect->FindParam("Studio_3D")->SetValue(c.studio3D);
            effect->FindParam("Motion_Mode")->SetValue(c.motionMode);
            effect->FindParam("Motion")->SetValue(c.motion);
            outputs.push_back(RenderMotion(host, effect, 4, 0.0));
            // Slot n is compiled after frame n + 1 and draws the frames after it.
            if (!full) {
                // Over four frames: slot 0 is ready after frame 1 and draws frames 2 to 4, three
                // lean frames; slot 2 draws only frame 4; slot 3 is the full program, so none.
                EXPECT_EQ(effect->leanFrames, slot == 3 ? 0 : 3 - slot);
            }
            host.Deinstantiate(effect);
        }
        // The lean and the full instance must give identical bytes for the same frames.
        EXPECT_EQ(outputs[0].rgba, outputs[1].rgba);
    }
    EXPECT_TRUE(host.Violations().empty()) << host.Violations().front();
}

TEST(EffectHooks, RunOncePerDrawnFrame) {
    InProcessHost host(kWidth, kHeight);
    ASSERT_TRUE(host.Ready());
    SetNextProbe({kFieldProbe});
    ProbeEffect* effect = host.Instantiate();
    ASSERT_NE(effect, nullptr);
    RenderMotion(host, effect, 3, 0.0);
    // The frame without an input fails before any hook runs.
    EXPECT_EQ(host.FrameWithoutInput(effect, 1.0), FF_FAIL);
    // Each hook ran once for each of the three drawn frames.
    EXPECT_EQ(effect->mainPassBegins, 3);
    EXPECT_EQ(effect->beforeDraws, 3);
    EXPECT_EQ(effect->afterDraws, 3);
    host.Deinstantiate(effect);
}

}  // namespace
