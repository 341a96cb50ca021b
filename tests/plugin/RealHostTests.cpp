// The built library under hosts as they are in the field: a clock in milliseconds, GL state left
// behind (sampler objects, clip control, sample masks, running queries among it), texture records
// with odd hardware sizes and default filters, huge inputs on small layers, tall thin layers,
// straight-alpha pictures.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "GLObjectCount.h"
#include "GLStateContract.h"
#include "GLStateSnapshot.h"
#include "HostTimeUnit.h"
#include "InputTexture.h"
#include "OutputTarget.h"

namespace {

using namespace orv::test;

struct Setting {
    const char* name;
    float value;
};

// The share of pixels whose four channels all lie within `tolerance` of the other picture's.
double ShareWithin(const host::Picture& a, const host::Picture& b, int tolerance) {
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 0.0;
    std::size_t close = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        bool near = true;
        for (int c = 0; c < 4; ++c) near = near && std::abs(a.rgba[i + c] - b.rgba[i + c]) <= tolerance;
        close += near;
    }
    return static_cast<double>(close) / static_cast<double>(a.rgba.size() / 4);
}

// Pixels with a colour channel above alpha: no valid premultiplied colour.
int InvalidPixels(const host::Picture& picture) {
    int invalid = 0;
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        const std::uint8_t* p = &picture.rgba[i];
        invalid += p[0] > p[3] || p[1] > p[3] || p[2] > p[3];
    }
    return invalid;
}

class RealHostTest : public FlowInstanceTest {
protected:
    std::unique_ptr<host::PluginInstance> MakeHostInstance(std::uint32_t width, std::uint32_t height,
                                                           host::HostTimeUnit unit,
                                                           const std::vector<Setting>& settings = {},
                                                           bool clearBeforeFrame = true) {
        host::InstanceSettings instanceSettings;
        instanceSettings.width = width;
        instanceSettings.height = height;
        instanceSettings.hostTimeUnit = unit;
        instanceSettings.clearBeforeFrame = clearBeforeFrame;
        instanceSettings.checkGLContract = true;
        std::string error;
        auto instance = host::PluginInstance::Create(plugin_, context_, instanceSettings, &error);
        EXPECT_NE(instance, nullptr) << error;
        if (instance == nullptr) return instance;
        for (const Setting& s : settings)
            EXPECT_TRUE(instance->SetParameter(s.name, s.value, &error)) << error;
        return instance;
    }

    // Frame i of the figure swinging from side to side, so that motion, physics and debris run.
    static host::Picture SwingingFigure(int i, std::uint32_t width, std::uint32_t height) {
        return KeyedFigure(width, height, 0.15f * std::sin(i * 0.3f));
    }

    // What a host does around each frame: `leave` runs before the call with the host's input
    // texture, `undo` after it (the instance's contract check compares the state in between).
    struct HostHabit {
        const char* what;
        std::function<void(GLuint input)> leave;
        std::function<void()> undo;
    };

    // The swinging figure through a texture of the host's own, `frames` frames of it; the last one.
    host::Picture RenderWithHabit(const std::vector<Setting>& settings, const HostHabit* habit,
                                  std::uint32_t width = 160, std::uint32_t height = 90, int frames = 4) {
        auto instance = MakeHostInstance(width, height, host::HostTimeUnit::Milliseconds, settings);
        host::Picture output;
        if (instance == nullptr) return output;
        std::string error;
        host::InputTexture input;
        EXPECT_TRUE(host::CreateInputTexture(SwingingFigure(0, width, height), 0, 0, &input, &error))
            << error;
        for (int i = 0; i < frames; ++i) {
            EXPECT_TRUE(host::UpdateInputTexture(input, SwingingFigure(i, width, height), &error)) << error;
            host::FrameTiming timing;
            timing.hostTime = i / 60.0;
            if (habit) habit->leave(input.texture);
            EXPECT_TRUE(instance->ProcessTexture(&input, timing, &error)) << error;
            if (habit) habit->undo();
        }
        EXPECT_TRUE(instance->ReadOutput(&output, &error)) << error;
        host::ReleaseInputTexture(&input);
        Release(instance);
        return output;
    }

    // Each habit, under each setting, must give the frame a clean host gets, and leave the host's
    // state as it was (Release checks the contract).
    void ExpectCleanFrames(const std::vector<HostHabit>& habits) {
        const std::vector<std::vector<Setting>> settings = {
            {},
            {{"Material", 9.0f}, {"Debris", 1.0f}},
            {{"Scope", 0.0f}, {"Edge_Smooth", 0.0f}},
            {{"Render_Scale", 3.0f}, {"Motion_Mode", 1.0f}},
        };
        for (std::size_t s = 0; s < settings.size(); ++s) {
            SCOPED_TRACE("setting " + std::to_string(s));
            const host::Picture clean = RenderWithHabit(settings[s], nullptr);
            ASSERT_GT(Coverage(clean), 0.01);
            for (const HostHabit& habit : habits) {
                SCOPED_TRACE(habit.what);
                EXPECT_GE(ShareWithin(clean, RenderWithHabit(settings[s], &habit), 0), 1.0);
            }
        }
    }

    // The share of pixels with any alpha.
    static double Coverage(const host::Picture& picture) {
        std::size_t drawn = 0;
        for (std::size_t i = 3; i < picture.rgba.size(); i += 4) drawn += picture.rgba[i] != 0;
        return picture.rgba.empty() ? 0.0 : static_cast<double>(drawn) / (picture.rgba.size() / 4);
    }
};

// A host that counts milliseconds and one that counts seconds get the same frames: only the
// first frame, before a step has shown the unit, reads the millisecond host's time as seconds.
TEST_F(RealHostTest, MillisecondAndSecondHostsGetTheSameFrames) {
    struct Case {
        const char* what;
        std::vector<Setting> settings;
        double startSeconds;
    };
    const Case cases[] = {
        {"debris off", {}, 57.9452},
        {"sparks", {{"Material", 9.0f}, {"Debris", 1.0f}}, 57.9452},
        {"leaf paper, motion reveal", {{"Material", 4.0f}, {"Debris", 1.0f}, {"Motion_Mode", 1.0f}}, 12.0},
    };
    constexpr std::uint32_t kWidth = 160, kHeight = 90;
    constexpr int kFrames = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto seconds = MakeHostInstance(kWidth, kHeight, host::HostTimeUnit::Seconds, c.settings);
        auto millis = MakeHostInstance(kWidth, kHeight, host::HostTimeUnit::Milliseconds, c.settings);
        ASSERT_NE(seconds, nullptr);
        ASSERT_NE(millis, nullptr);
        std::string error;
        host::Picture a, b;
        for (int i = 0; i < kFrames; ++i) {
            host::FrameTiming timing;
            // Uneven frame lengths around 60 fps, as a real host's clock gives.
            timing.hostTime = c.startSeconds + i / 60.0 + 0.002 * std::sin(i * 1.7);
            const host::Picture input = SwingingFigure(i, kWidth, kHeight);
            ASSERT_TRUE(seconds->ProcessFrame(input, timing, &error)) << error;
            ASSERT_TRUE(millis->ProcessFrame(input, timing, &error)) << error;
        }
        ASSERT_TRUE(seconds->ReadOutput(&a, &error)) << error;
        ASSERT_TRUE(millis->ReadOutput(&b, &error)) << error;
        EXPECT_GE(ShareWithin(a, b, 2), 0.999);
        Release(seconds);
        Release(millis);
    }
}

// Host times that are no time at all (thumbnail renders send -6.3e66) draw valid frames.
TEST_F(RealHostTest, GarbageHostTimesDrawValidFrames) {
    auto instance =
        MakeHostInstance(160, 90, host::HostTimeUnit::Seconds, {{"Material", 9.0f}, {"Debris", 1.0f}});
    ASSERT_NE(instance, nullptr);
    const double times[] = {-6.3e66, -6.3e66, 57945.2, 58008.0, 1e300, 58101.1, -1e20, 58117.8};
    std::string error;
    int i = 0;
    for (double t : times) {
        host::FrameTiming timing;
        timing.hostTime = t;
        ASSERT_TRUE(instance->ProcessFrame(SwingingFigure(i++, 160, 90), timing, &error)) << error;
        std::vector<float> rgba;
        ASSERT_TRUE(instance->ReadOutputFloats(&rgba, &error)) << error;
        for (float v : rgba) ASSERT_TRUE(std::isfinite(v)) << "host time " << t;
    }
    Release(instance);
}

// What a host leaves behind after its own drawing must neither change the frame nor survive the
// call changed: each row is set before every call and must be back after it.
TEST_F(RealHostTest, LeftoverHostStateNeitherChangesTheFrameNorIsLost) {
    struct Case {
        const char* what;
        std::function<void()> leave;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"blending after compositing",
         [] {
             glEnable(GL_BLEND);
             glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
         },
         [] {
             glDisable(GL_BLEND);
             glBlendFunc(GL_ONE, GL_ZERO);
         }},
        {"a scissor box from a preview",
         [] {
             glEnable(GL_SCISSOR_TEST);
             glScissor(10, 10, 40, 30);
         },
         [] { glDisable(GL_SCISSOR_TEST); }},
        {"colour mask without alpha", [] { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE); },
         [] { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }},
        {"culling with a clockwise front face",
         [] {
             glEnable(GL_CULL_FACE);
             glFrontFace(GL_CW);
         },
         [] {
             glDisable(GL_CULL_FACE);
             glFrontFace(GL_CCW);
         }},
        {"polygon mode LINE", [] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); },
         [] { glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); }},
        {"depth test", [] { glEnable(GL_DEPTH_TEST); }, [] { glDisable(GL_DEPTH_TEST); }},
        {"stencil test",
         [] {
             glEnable(GL_STENCIL_TEST);
             glStencilFunc(GL_NEVER, 0, 0xff);
         },
         [] {
             glDisable(GL_STENCIL_TEST);
             glStencilFunc(GL_ALWAYS, 0, 0xff);
         }},
        {"rasterizer discard", [] { glEnable(GL_RASTERIZER_DISCARD); },
         [] { glDisable(GL_RASTERIZER_DISCARD); }},
        {"sRGB writes", [] { glEnable(GL_FRAMEBUFFER_SRGB); }, [] { glDisable(GL_FRAMEBUFFER_SRGB); }},
    };
    constexpr std::uint32_t kWidth = 160, kHeight = 90;
    constexpr int kFrames = 4;
    const std::vector<Setting> settings = {{"Material", 9.0f}, {"Debris", 1.0f}};
    const auto render = [&](const Case* leftover) {
        auto instance = MakeHostInstance(kWidth, kHeight, host::HostTimeUnit::Milliseconds, settings, false);
        host::Picture output;
        if (instance == nullptr) return output;
        std::string error;
        for (int i = 0; i < kFrames; ++i) {
            host::FrameTiming timing;
            timing.hostTime = i / 60.0;
            if (leftover) leftover->leave();
            const host::GLStateSnapshot before = host::GLStateSnapshot::Current();
            EXPECT_TRUE(instance->ProcessFrame(SwingingFigure(i, kWidth, kHeight), timing, &error)) << error;
            const host::GLStateSnapshot after = host::GLStateSnapshot::Current();
            if (leftover) leftover->undo();
            // The host library's own bindings aside, the host's state is back as it left it.
            EXPECT_EQ(after.blend, before.blend);
            EXPECT_EQ(after.blendDestinationRGB, before.blendDestinationRGB);
            EXPECT_EQ(after.scissorTest, before.scissorTest);
            EXPECT_EQ(after.scissorBox, before.scissorBox);
            EXPECT_EQ(after.colorMask, before.colorMask);
            EXPECT_EQ(after.cullFace, before.cullFace);
            EXPECT_EQ(after.frontFace, before.frontFace);
            EXPECT_EQ(after.polygonMode, before.polygonMode);
            EXPECT_EQ(after.depthTest, before.depthTest);
            EXPECT_EQ(after.stencilTest, before.stencilTest);
            EXPECT_EQ(after.rasterizerDiscard, before.rasterizerDiscard);
            EXPECT_EQ(after.framebufferSRGB, before.framebufferSRGB);
        }
        EXPECT_TRUE(instance->ReadOutput(&output, &error)) << error;
        Release(instance);
        return output;
    };
    const host::Picture clean = render(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_GE(ShareWithin(clean, render(&c), 2), 1.0);
    }
}

// Layers of every shape draw; a tall thin one no longer gets a field grid thousands of texels high.
TEST_F(RealHostTest, TallAndFlatLayersDrawValidFrames) {
    struct Case {
        std::uint32_t width, height;
    };
    const Case cases[] = {{1, 1080}, {20, 1080}, {32, 1080}, {100, 1080}, {1080, 1}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto instance = MakeHostInstance(c.width, c.height, host::HostTimeUnit::Milliseconds);
        ASSERT_NE(instance, nullptr);
        std::string error;
        for (int i = 0; i < 3; ++i) {
            host::FrameTiming timing;
            timing.hostTime = i / 60.0;
            ASSERT_TRUE(instance->ProcessFrame(KeyedFigure(c.width, c.height), timing, &error)) << error;
        }
        host::Picture output;
        ASSERT_TRUE(instance->ReadOutput(&output, &error)) << error;
        EXPECT_EQ(InvalidPixels(output), 0);
        Release(instance);
    }
}

// The same picture in texture records of different kinds must give the same frame: hardware
// sides of 0 mean no padding, and padding (made opaque red here, so any of it shows) never
// reaches the frame, at full or reduced render scale, with or without the input stabiliser.
TEST_F(RealHostTest, TextureRecordsOfOnePictureGiveOneFrame) {
    struct Case {
        const char* what;
        std::uint32_t hardwareWidth, hardwareHeight;  // as sent in the record
        std::uint32_t allocatedWidth, allocatedHeight;
        std::vector<Setting> settings;
    };
    constexpr std::uint32_t kWidth = 200, kHeight = 112;
    const Case cases[] = {
        {"hardware size 0", 0, 0, kWidth, kHeight, {}},
        {"padded", 256, 128, 256, 128, {}},
        {"padded, half render scale", 256, 128, 256, 128, {{"Render_Scale", 3.0f}}},
        {"padded, full frame without stabiliser",
         256,
         128,
         256,
         128,
         {{"Scope", 0.0f}, {"Edge_Smooth", 0.0f}}},
    };
    const host::Picture figure = KeyedFigure(kWidth, kHeight);
    const auto render = [&](const std::vector<Setting>& settings, std::uint32_t hardwareWidth,
                            std::uint32_t hardwareHeight, std::uint32_t allocatedWidth,
                            std::uint32_t allocatedHeight) {
        auto instance = MakeHostInstance(kWidth, kHeight, host::HostTimeUnit::Milliseconds, settings);
        host::Picture output;
        if (instance == nullptr) return output;
        std::string error;
        host::InputTexture input;
        EXPECT_TRUE(host::CreateInputTexture(figure, allocatedWidth, allocatedHeight, &input, &error))
            << error;
        if (allocatedWidth > kWidth || allocatedHeight > kHeight) {
            const std::vector<std::uint8_t> red(std::size_t(allocatedWidth) * allocatedHeight * 4, 255);
            std::vector<std::uint8_t> padding = red;
            for (std::size_t i = 0; i < padding.size(); i += 4) padding[i + 1] = padding[i + 2] = 0;
            glBindTexture(GL_TEXTURE_2D, input.texture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, kWidth, 0, allocatedWidth - kWidth, allocatedHeight, GL_RGBA,
                            GL_UNSIGNED_BYTE, padding.data());
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, kHeight, kWidth, allocatedHeight - kHeight, GL_RGBA,
                            GL_UNSIGNED_BYTE, padding.data());
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        input.hardwareWidth = hardwareWidth;
        input.hardwareHeight = hardwareHeight;
        for (int i = 0; i < 3; ++i) {
            host::FrameTiming timing;
            timing.hostTime = i / 60.0;
            EXPECT_TRUE(instance->ProcessTexture(&input, timing, &error)) << error;
        }
        EXPECT_TRUE(instance->ReadOutput(&output, &error)) << error;
        host::ReleaseInputTexture(&input);
        Release(instance);
        return output;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const host::Picture plain = render(c.settings, kWidth, kHeight, kWidth, kHeight);
        const host::Picture odd =
            render(c.settings, c.hardwareWidth, c.hardwareHeight, c.allocatedWidth, c.allocatedHeight);
        EXPECT_GE(ShareWithin(plain, odd, 2), 0.999);
    }
}

// A straight-alpha picture (colour above alpha at soft edges) through the motion reveal still
// gives valid premultiplied colour.
TEST_F(RealHostTest, MotionRevealOfAStraightAlphaPictureGivesValidColour) {
    constexpr std::uint32_t kWidth = 160, kHeight = 90;
    auto instance =
        MakeHostInstance(kWidth, kHeight, host::HostTimeUnit::Milliseconds, {{"Motion_Mode", 1.0f}});
    ASSERT_NE(instance, nullptr);
    std::string error;
    host::Picture output;
    for (int i = 0; i < 6; ++i) {
        host::Picture input = SwingingFigure(i, kWidth, kHeight);
        // Straight alpha: a soft band around the figure whose colour stays at full strength.
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                std::uint8_t* p = input.Pixel(x, y);
                if (p[3] == 0 && InsideFigure(x, y, kWidth, kHeight, -0.4f)) {
                    p[0] = 230, p[1] = 200, p[2] = 180, p[3] = 60;
                }
            }
        }
        host::FrameTiming timing;
        timing.hostTime = i / 60.0;
        ASSERT_TRUE(instance->ProcessFrame(input, timing, &error)) << error;
        ASSERT_TRUE(instance->ReadOutput(&output, &error)) << error;
        EXPECT_EQ(InvalidPixels(output), 0) << "frame " << i;
    }
    Release(instance);
}

}  // namespace

namespace {

// Sampler objects a host leaves bound override the filter and wrap of whatever is bound on their
// unit; a texture at GL's default mipmapped filter without mipmaps reads as incomplete (black).
TEST_F(RealHostTest, SamplersAndTextureFiltersOfTheHostDoNotChangeTheFrame) {
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    const std::vector<HostHabit> habits = {
        {"a nearest, mipmapped, repeating sampler on every unit",
         [&](GLuint) {
             for (GLint unit = 0; unit < units; ++unit) glBindSampler(static_cast<GLuint>(unit), sampler);
         },
         [&] {
             for (GLint unit = 0; unit < units; ++unit) {
                 GLint bound = 0;
                 glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
                 glGetIntegerv(GL_SAMPLER_BINDING, &bound);
                 EXPECT_EQ(bound, static_cast<GLint>(sampler)) << "unit " << unit;
                 glBindSampler(static_cast<GLuint>(unit), 0);
             }
             glActiveTexture(GL_TEXTURE0);
         }},
        {"the input at GL's default filter, no mipmaps, repeating",
         [](GLuint input) {
             glBindTexture(GL_TEXTURE_2D, input);
             glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR);
             glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
             glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
             glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
             glBindTexture(GL_TEXTURE_2D, 0);
         },
         [] {}},
    };
    ExpectCleanFrames(habits);
    glDeleteSamplers(1, &sampler);
}

// Clip control turns every pass upside down, or clips its quad at depth 0.
TEST_F(RealHostTest, ClipControlOfTheHostDoesNotChangeTheFrame) {
    if (!GLEW_VERSION_4_5 && !GLEW_ARB_clip_control) GTEST_SKIP() << "no clip control";
    const std::vector<HostHabit> habits = {
        {"an upper-left clip origin", [](GLuint) { glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE); },
         [] { glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE); }},
        {"a zero-to-one depth mode", [](GLuint) { glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE); },
         [] { glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE); }},
    };
    ExpectCleanFrames(habits);
}

// Into a multisampled framebuffer of the host's, a sample mask or sample coverage of nothing
// would drop every pass drawn into it.
TEST_F(RealHostTest, SampleMasksOfTheHostDoNotChangeAMultisampledFrame) {
    constexpr std::uint32_t kWidth = 160, kHeight = 90;
    constexpr GLsizei kSamples = 4;
    const HostHabit habits[] = {
        {"an empty sample mask",
         [](GLuint) {
             glEnable(GL_SAMPLE_MASK);
             glSampleMaski(0, 0);
         },
         [] {
             glDisable(GL_SAMPLE_MASK);
             glSampleMaski(0, ~0u);
         }},
        {"sample coverage of nothing",
         [](GLuint) {
             glEnable(GL_SAMPLE_COVERAGE);
             glSampleCoverage(0.0f, GL_FALSE);
         },
         [] {
             glDisable(GL_SAMPLE_COVERAGE);
             glSampleCoverage(1.0f, GL_FALSE);
         }},
    };
    // The figure drawn into the host's multisampled framebuffer with `habit` around each call,
    // resolved into a plain one.
    const auto render = [&](const std::vector<Setting>& settings, const HostHabit* habit) {
        auto instance = MakeHostInstance(kWidth, kHeight, host::HostTimeUnit::Milliseconds, settings);
        host::Picture output;
        if (instance == nullptr) return output;
        std::string error;
        GLuint renderbuffer = 0, multisampled = 0;
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, kSamples, GL_RGBA8, kWidth, kHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &multisampled);
        glBindFramebuffer(GL_FRAMEBUFFER, multisampled);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        host::OutputTarget resolved;
        EXPECT_TRUE(host::CreateOutputTarget(kWidth, kHeight, &resolved, &error)) << error;
        host::InputTexture input;
        EXPECT_TRUE(host::CreateInputTexture(SwingingFigure(0, kWidth, kHeight), 0, 0, &input, &error))
            << error;
        host::GLContractCheck contract;
        std::vector<std::string> violations;
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(host::UpdateInputTexture(input, SwingingFigure(i, kWidth, kHeight), &error)) << error;
            const SetBeatinfoStruct beat{120.0f, 0.0f};
            instance->Call(ff::SetBeatInfo, MixedPointer(&beat));
            const double hostTime = host::HostTimeIn(host::HostTimeUnit::Milliseconds, i / 60.0);
            instance->Call(ff::SetTime, MixedPointer(&hostTime));
            glBindFramebuffer(GL_FRAMEBUFFER, multisampled);
            glViewport(0, 0, kWidth, kHeight);
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            FFGLTextureStruct description = input.Description();
            FFGLTextureStruct* descriptions[] = {&description};
            const ProcessOpenGLStruct frame{1, descriptions, multisampled};
            if (habit) habit->leave(input.texture);
            contract.CaptureBefore();
            EXPECT_TRUE(host::Succeeded(instance->Call(ff::ProcessOpenGL, MixedPointer(&frame))));
            contract.CheckAfter(habit ? habit->what : "clean", &violations);
            if (habit) habit->undo();
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampled);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.framebuffer);
        glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        EXPECT_TRUE(host::ReadOutputRGBA8(resolved, &output, &error)) << error;
        for (const std::string& violation : violations) ADD_FAILURE() << violation;
        host::ReleaseInputTexture(&input);
        host::ReleaseOutputTarget(&resolved);
        glDeleteFramebuffers(1, &multisampled);
        glDeleteRenderbuffers(1, &renderbuffer);
        Release(instance);
        return output;
    };
    for (const std::vector<Setting>& settings :
         {std::vector<Setting>{}, std::vector<Setting>{{"Material", 9.0f}, {"Debris", 1.0f}}}) {
        const host::Picture clean = render(settings, nullptr);
        ASSERT_GT(Coverage(clean), 0.01);
        for (const HostHabit& habit : habits) {
            SCOPED_TRACE(habit.what);
            EXPECT_GE(ShareWithin(clean, render(settings, &habit), 0), 1.0);
        }
    }
}

// A query the host keeps running across the call: the plug-in's own queries of that kind wait,
// the host's query ends without an error, and nothing lands in the host's error queue.
TEST_F(RealHostTest, QueriesTheHostKeepsRunningAreLeftAlone) {
    struct Target {
        GLenum target;
        const char* what;
    };
    std::vector<Target> targets = {{GL_ANY_SAMPLES_PASSED, "any samples passed"},
                                   {GL_SAMPLES_PASSED, "samples passed"},
                                   {GL_TIME_ELAPSED, "time elapsed"},
                                   {GL_PRIMITIVES_GENERATED, "primitives generated"}};
    if (GLEW_VERSION_4_3 || GLEW_ARB_ES3_compatibility)
        targets.push_back({GL_ANY_SAMPLES_PASSED_CONSERVATIVE, "any samples passed conservative"});
    // A query object keeps the target it was first begun on.
    std::vector<GLuint> queries(targets.size());
    glGenQueries(static_cast<GLsizei>(queries.size()), queries.data());
    std::vector<HostHabit> habits;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const Target t = targets[i];
        const GLuint query = queries[i];
        habits.push_back({t.what, [t, query](GLuint) { glBeginQuery(t.target, query); },
                          [t, query] {
                              GLint running = 0;
                              glGetQueryiv(t.target, GL_CURRENT_QUERY, &running);
                              EXPECT_EQ(running, static_cast<GLint>(query));
                              glEndQuery(t.target);
                              GLuint64 result = 0;
                              glGetQueryObjectui64v(query, GL_QUERY_RESULT, &result);
                              EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
                              // The plug-in drew into the host's framebuffer while it counted.
                              if (t.target != GL_TIME_ELAPSED) {
                                  EXPECT_GT(result, 0u);
                              }
                          }});
    }
    ExpectCleanFrames(habits);
    glDeleteQueries(static_cast<GLsizei>(queries.size()), queries.data());
}

// An 8192 x 8192 input on a 640 x 360 layer keeps no texture of the input's size: the plug-in
// holds as much texture memory as with an input of the layer's own size.
TEST_F(RealHostTest, AHugeInputOnASmallLayerKeepsNothingOfItsSize) {
    if (!GLEW_VERSION_4_5 && !GLEW_ARB_direct_state_access) GTEST_SKIP() << "no direct state access";
    constexpr std::uint32_t kWidth = 640, kHeight = 360, kHuge = 8192;
    constexpr unsigned int kNameBound = 4096;
    // With the motion reveal on, both the stabiliser and the reveal history keep copies.
    const std::vector<Setting> settings = {{"Motion_Mode", 1.0f}};
    const auto pluginBytes = [&](std::uint32_t inputWidth, std::uint32_t inputHeight, host::Picture* output) {
        const std::uint64_t before = host::LiveTextureBytes(kNameBound);
        auto instance = MakeHostInstance(kWidth, kHeight, host::HostTimeUnit::Milliseconds, settings);
        std::string error;
        host::InputTexture input;
        EXPECT_TRUE(host::CreateInputTexture(KeyedFigure(inputWidth, inputHeight), 0, 0, &input, &error))
            << error;
        const std::uint64_t withHost = host::LiveTextureBytes(kNameBound);
        for (int i = 0; i < 3; ++i) {
            host::FrameTiming timing;
            timing.hostTime = i / 60.0;
            EXPECT_TRUE(instance->ProcessTexture(&input, timing, &error)) << error;
        }
        EXPECT_TRUE(instance->ReadOutput(output, &error)) << error;
        const std::uint64_t after = host::LiveTextureBytes(kNameBound);
        host::ReleaseInputTexture(&input);
        Release(instance);
        EXPECT_EQ(host::LiveTextureBytes(kNameBound), before) << "textures left behind";
        return after - withHost;
    };
    host::Picture small, huge;
    const std::uint64_t smallBytes = pluginBytes(kWidth, kHeight, &small);
    const std::uint64_t hugeBytes = pluginBytes(kHuge, kHuge, &huge);
    std::printf("plug-in textures: %.1f MB with a %ux%u input, %.1f MB with a %ux%u input\n",
                smallBytes / 1048576.0, kWidth, kHeight, hugeBytes / 1048576.0, kHuge, kHuge);
    EXPECT_GT(smallBytes, 0u);
    EXPECT_EQ(hugeBytes, smallBytes);
    // The same figure, read from a picture 12.8 times as wide and 22.8 times as high: close.
    EXPECT_GT(Coverage(huge), 0.01);
    EXPECT_GE(ShareWithin(small, huge, 24), 0.95);
}

}  // namespace
