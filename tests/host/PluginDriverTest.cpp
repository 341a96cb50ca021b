/*
 * Drives a fixture effect plug-in through the host's load, instance, frame and release paths,
 * checking both the results and the exact call traffic. The fixture library records each code
 * plugMain receives and the details of the last frame. The test opens that library itself, reads
 * the record through exported functions and clears it, so TakeCalls returns only what happened
 * since the last call. Pattern and Uniform build input pictures, and ExpectScaled compares an
 * output with the input times a gain. Instances draw in the shared GL context, with the contract
 * check on unless a test turns it off.
 */
#include <GL/glew.h>

#include <cmath>
#include <functional>
#include <limits>

#include "FFGLValues.h"
#include "FixtureProbe.h"
#include "GLTestContext.h"
#include "LoadedPlugin.h"
#include "PluginInstance.h"
#include "PluginLibrary.h"

namespace {

using Codes = std::vector<FFUInt32>;

// A valid premultiplied picture with distinct pixels.
host::Picture Pattern(std::uint32_t width, std::uint32_t height) {
    // Colour bytes stay below alpha for the sizes used here, as premultiplied data needs: at (7,
    // 5) the pixel is (140, 150, 100, 250). The casts wrap, so this property holds only for small
    // pictures.
    host::Picture picture = host::Picture::Blank(width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = picture.Pixel(x, y);
            pixel[0] = std::uint8_t(x * 20);
            pixel[1] = std::uint8_t(y * 30);
            pixel[2] = 100;
            pixel[3] = std::uint8_t(200 + x * 5 + y * 3);
        }
    }
    return picture;
}

host::Picture Uniform(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                      std::uint8_t b, std::uint8_t a) {
    host::Picture picture = host::Picture::Blank(width, height);
    // Steps four bytes at a time, writing one whole RGBA pixel per step.
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = r, picture.rgba[i + 1] = g, picture.rgba[i + 2] = b, picture.rgba[i + 3] = a;
    }
    return picture;
}

void ExpectScaled(const host::Picture& output, const host::Picture& input, float gain) {
    ASSERT_EQ(output.width, input.width);
    ASSERT_EQ(output.height, input.height);
    for (std::size_t i = 0; i < input.rgba.size(); ++i) {
        // Each byte, alpha included, is the input times the gain, clipped to 255; e.g. 150 at gain
        // 0.5 must read back as 75, within one unit of rounding.
        const float expected = std::min(255.0f, input.rgba[i] * gain);
        ASSERT_NEAR(output.rgba[i], expected, 1.0) << "byte " << i;
    }
}

// The fixture records what plugMain received; the test keeps its own reference to the library
// (the system counts loads of one file) so that the record outlives the host's unloading.
class PluginDriverTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        std::string error;
        // The test's own load keeps the fixture's record alive across the host's load and unload.
        library_ = host::PluginLibrary::Load(ORV_HOST_FIXTURE_EFFECT, &error);
        ASSERT_TRUE(library_) << error;
        callLog_ = reinterpret_cast<FixtureCallLogFunction>(library_->Symbol("FixtureCallLog"));
        clearCallLog_ =
            reinterpret_cast<FixtureClearCallLogFunction>(library_->Symbol("FixtureClearCallLog"));
        lastFrame_ = reinterpret_cast<FixtureLastFrameFunction>(library_->Symbol("FixtureLastFrame"));
        // All three exports must exist before any test reads the record.
        ASSERT_TRUE(callLog_ && clearCallLog_ && lastFrame_);
        // Drops traffic left by an earlier test.
        clearCallLog_();
    }

    // Codes received since the last call of this function.
    Codes TakeCalls() {
        // Copies the codes out before clearing, so the returned list does not depend on the
        // fixture's storage.
        std::size_t count = 0;
        const FFUInt32* codes = callLog_(&count);
        Codes taken(codes, codes + count);
        clearCallLog_();
        return taken;
    }

    std::shared_ptr<host::LoadedPlugin> LoadFixture() {
        std::string error;
        auto plugin = host::LoadedPlugin::Load(ORV_HOST_FIXTURE_EFFECT, &error);
        // EXPECT lets the helper return an empty pointer; each caller then asserts on it.
        EXPECT_TRUE(plugin) << error;
        return plugin;
    }

    std::unique_ptr<host::PluginInstance> Instantiate(const std::shared_ptr<host::LoadedPlugin>& plugin,
                                                      std::uint32_t width, std::uint32_t height,
                                                      bool checkContract = true) {
        host::InstanceSettings settings;
        settings.width = width;
        settings.height = height;
        // The contract check is on unless the caller passes false.
        settings.checkGLContract = checkContract;
        std::string error;
        auto instance = host::PluginInstance::Create(plugin, Context(), settings, &error);
        EXPECT_TRUE(instance) << error;
        return instance;
    }

    std::unique_ptr<host::PluginLibrary> library_;
    FixtureCallLogFunction callLog_ = nullptr;
    FixtureClearCallLogFunction clearCallLog_ = nullptr;
    FixtureLastFrameFunction lastFrame_ = nullptr;
};

TEST_F(PluginDriverTest, LoadingAsksTheLoadTimeQuestionsInHostOrder) {
    auto plugin = LoadFixture();
    ASSERT_TRUE(plugin);
    // The whole list is compared, so a new, dropped or reordered load-time question fails. The
    // eight codes named for the Leak options come between the last general answer and a closing
    // 51.
    const Codes leakOptions = {35, 36, 35, 36, 35, 36, 35, 36};
    Codes expected = {0, 13, 34, 10, 10, 33, 4, 5, 15, 6, 41, 51, 5, 15, 6, 41, 31};
    expected.insert(expected.end(), leakOptions.begin(), leakOptions.end());
    expected.push_back(51);
    EXPECT_EQ(TakeCalls(), expected);

    const host::PluginInfo& info = plugin->Info();
    EXPECT_EQ(info.uniqueId, "HFX1");
    EXPECT_EQ(info.name, "Host Fixture");
    EXPECT_EQ(info.type, ff::TypeEffect);
    EXPECT_EQ(info.apiMajor, 2u);
    EXPECT_EQ(info.apiMinor, 1u);
    EXPECT_EQ(info.pluginMajor, 1u);
    EXPECT_EQ(info.pluginMinor, 2u);
    EXPECT_EQ(info.description, "Fixture effect for host tests");
    EXPECT_EQ(info.about, "");
    EXPECT_EQ(info.shortName, "HFix");
    EXPECT_EQ(info.minimumInputs, 1);
    EXPECT_EQ(info.maximumInputs, 1);
    // Minimum and maximum inputs are both 1, so the plug-in takes one input.
    EXPECT_EQ(info.InputCount(), 1u);

    ASSERT_EQ(plugin->Parameters().size(), 2u);
    const host::ParameterDescription& gain = plugin->Parameters()[0];
    EXPECT_EQ(gain.index, 0u);
    EXPECT_EQ(gain.internalName, "Gain");
    EXPECT_EQ(gain.displayName, "Gain") << "without an instance the fixture gives no display name";
    EXPECT_EQ(gain.type, ff::TypeStandard);
    EXPECT_EQ(gain.defaultValue, 1.0f);
    EXPECT_EQ(gain.minimum, 0.0f);
    EXPECT_EQ(gain.maximum, 2.0f);
    EXPECT_TRUE(gain.options.empty());
    // Lookup is by internal name, and an unknown name gives null, as the Missing check below
    // shows.
    const host::ParameterDescription* leak = plugin->FindParameter("Leak");
    ASSERT_TRUE(leak);
    EXPECT_EQ(leak->type, ff::TypeOption);
    EXPECT_EQ(leak->maximum, 3.0f);
    ASSERT_EQ(leak->options.size(), 4u);
    const char* labels[] = {"None", "Program", "Viewport", "Texture"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(leak->options[i].label, labels[i]);
        // Option values are the indices 0 to 3, in step with the maximum of 3.
        EXPECT_EQ(leak->options[i].value, float(i));
    }
    EXPECT_EQ(plugin->FindParameter("Missing"), nullptr);

    // Dropping the only reference unloads the plug-in, which sends exactly one more code.
    plugin.reset();
    EXPECT_EQ(TakeCalls(), Codes{2});
}

TEST_F(PluginDriverTest, InstanceDrawsItsInputWithTheHostsTraffic) {
    auto plugin = LoadFixture();
    ASSERT_TRUE(plugin);
    auto instance = Instantiate(plugin, 8, 6);
    ASSERT_TRUE(instance);
    // Display names come from the instance; without one they equalled the internal names.
    EXPECT_EQ(instance->Parameters()[0].displayName, "Gain Amount");
    EXPECT_EQ(instance->Parameters()[1].displayName, "Leak State");
    // Discards the creation traffic, so the final list covers only frames, parameter calls and
    // release.
    TakeCalls();

    const host::Picture input = Pattern(8, 6);
    std::string error;
    // Timing is host time in seconds, tempo and bar phase; 12.5 s reaches the fixture as 12500 ms.
    ASSERT_TRUE(instance->ProcessFrame(input, {12.5, 128.0f, 0.25f}, &error)) << error;
    host::Picture output;
    ASSERT_TRUE(instance->ReadOutput(&output, &error)) << error;
    ExpectScaled(output, input, 1.0f);
    // Gain 1 must give a byte-exact copy, which is stricter than the one-unit tolerance.
    EXPECT_EQ(output.rgba, input.rgba) << "gain 1 copies the input exactly";

    const FixtureFrameInfo frame = lastFrame_();
    EXPECT_EQ(frame.hostTime, 12500.0);  // milliseconds by default, as hosts send it
    EXPECT_EQ(frame.bpm, 128.0f);
    EXPECT_EQ(frame.barPhase, 0.25f);
    EXPECT_STREQ(frame.hostName, "ffhost");
    EXPECT_EQ(frame.viewportWidth, 8u);
    EXPECT_EQ(frame.viewportHeight, 6u);
    EXPECT_EQ(frame.inputWidth, 8u);
    EXPECT_EQ(frame.inputHardwareHeight, 6u);
    // The plug-in is given the instance's output framebuffer as the host framebuffer, so it draws
    // into the output.
    EXPECT_EQ(frame.hostFramebuffer, instance->Output().framebuffer);

    ASSERT_TRUE(instance->SetParameter("Gain", 0.5f, &error)) << error;
    float gain = 0;
    ASSERT_TRUE(instance->GetParameter(0, &gain, &error)) << error;
    EXPECT_EQ(gain, 0.5f);
    // The raw Call path returns the same value as the helper.
    EXPECT_EQ(host::FloatOf(instance->Call(ff::GetParameter, host::MixedUInt(0))), 0.5f);
    // A frame 1/60 s later draws with the new gain.
    ASSERT_TRUE(instance->ProcessFrame(input, {12.5 + 1.0 / 60, 128.0f, 0.3f}, &error)) << error;
    ASSERT_TRUE(instance->ReadOutput(&output, &error)) << error;
    ExpectScaled(output, input, 0.5f);

    std::vector<ParamEventStruct> events;
    // Setting Gain left exactly one value event, for parameter 0.
    ASSERT_TRUE(instance->CollectParameterEvents(&events, &error)) << error;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].ParameterNumber, 0u);
    EXPECT_EQ(events[0].eventFlags, FFUInt64(ff::EventValue));
    ASSERT_TRUE(instance->CollectParameterEvents(&events, &error)) << error;
    EXPECT_TRUE(events.empty()) << "collected events are cleared";

    ASSERT_TRUE(instance->Release(&error)) << error;
    // Every code since the creation traffic was discarded, ending with the release; the list must
    // match exactly.
    EXPECT_EQ(TakeCalls(), (Codes{38, 20, 17, 8, 9, 9, 38, 20, 17, 46, 46, 46, 19}));
    EXPECT_EQ(instance->ContractViolations(), std::vector<std::string>{});
    // Release frees the output, leaving its framebuffer name at 0.
    EXPECT_EQ(instance->Output().framebuffer, 0u);
    EXPECT_TRUE(instance->Release(&error)) << "a second release does nothing";
    EXPECT_EQ(TakeCalls(), Codes{});
}

TEST_F(PluginDriverTest, CreationSendsInstantiateThenHostInfoThenDisplayNames) {
    auto plugin = LoadFixture();
    ASSERT_TRUE(plugin);
    TakeCalls();
    auto instance = Instantiate(plugin, 4, 4);
    ASSERT_TRUE(instance);
    // Exactly four codes in this order; two display-name requests follow, one for each of the two
    // parameters.
    EXPECT_EQ(TakeCalls(), (Codes{18, 39, 51, 51}));
    EXPECT_NE(instance->Handle(), nullptr);
    std::string error;
    EXPECT_TRUE(instance->Release(&error)) << error;
}

TEST_F(PluginDriverTest, PictureInsideALargerHardwareTextureIsSampledWithinItsBounds) {
    auto plugin = LoadFixture();
    ASSERT_TRUE(plugin);
    auto instance = Instantiate(plugin, 5, 3);
    ASSERT_TRUE(instance);
    const host::Picture input = Pattern(5, 3);
    host::InputTexture texture;
    std::string error;
    // The 5 x 3 picture sits inside an 8 x 4 texture, and the fixture must be told both sizes.
    ASSERT_TRUE(host::CreateInputTexture(input, 8, 4, &texture, &error)) << error;
    ASSERT_TRUE(instance->ProcessTexture(&texture, {}, &error)) << error;
    const FixtureFrameInfo frame = lastFrame_();
    EXPECT_EQ(frame.inputWidth, 5u);
    EXPECT_EQ(frame.inputHeight, 3u);
    EXPECT_EQ(frame.inputHardwareWidth, 8u);
    EXPECT_EQ(frame.inputHardwareHeight, 4u);
    host::Picture output;
    ASSERT_TRUE(instance->ReadOutput(&output, &error)) << error;
    // An exact match means only the picture's own texels were sampled; reading the unused part of
    // the texture would change edge bytes.
    EXPECT_EQ(output.rgba, input.rgba);
    host::ReleaseInputTexture(&texture);
    EXPECT_TRUE(instance->Release(&error)) << error;
}

TEST_F(PluginDriverTest, ContractCheckRecordsWhatAFrameLeftBehind) {
    auto plugin = LoadFixture();
    ASSERT_TRUE(plugin);
    host::InputTexture texture;
    std::string error;
    ASSERT_TRUE(host::CreateInputTexture(Pattern(8, 6), 0, 0, &texture, &error)) << error;
    // Each violation starts with the call that caused it and the frame index, which is 0 for a new
    // instance.
    const std::string firstFrame = "code 17 (process OpenGL), frame 0: ";

    struct Case {
        float leak;
        std::string expectedStart;  // the program name is the fixture's own
    };
    // Leak values 1 to 3 each make the fixture leave one piece of state behind: its program, a 1 x
    // 1 viewport, or the input texture bound to unit 0.
    const Case cases[] = {
        {1, firstFrame + "current program: expected 0, found "},
        {2, firstFrame + "viewport: expected (0, 0, 8, 6), found (0, 0, 1, 1)"},
        {3, firstFrame + "texture unit 0 2D binding: expected 0, found " + std::to_string(texture.texture)},
    };
    for (const Case& c : cases) {
        // A new instance per case keeps the frame index at 0.
        auto instance = Instantiate(plugin, 8, 6);
        ASSERT_TRUE(instance);
        ASSERT_TRUE(instance->SetParameter(1, c.leak, &error)) << error;
        ASSERT_TRUE(instance->ProcessTexture(&texture, {}, &error)) << error;
        const std::vector<std::string>& violations = instance->ContractViolations();
        // Exactly one violation, meaning the leaked state and nothing else.
        ASSERT_EQ(violations.size(), 1u) << c.expectedStart;
        EXPECT_EQ(violations[0].rfind(c.expectedStart, 0), 0u) << violations[0];
        // Undoes the program and texture leaks in the shared context before the clean frame.
        glUseProgram(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        // Clears the record, so the final check covers only the clean frame and the release.
        instance->ClearContractViolations();
        ASSERT_TRUE(instance->SetParameter(1, 0, &error)) << error;
        ASSERT_TRUE(instance->ProcessTexture(&texture, {}, &error)) << error;
        EXPECT_TRUE(instance->Release(&error)) << error;
        EXPECT_EQ(instance->ContractViolations(), std::vector<std::string>{}) << "clean frame and release";
    }

    // With the check off, the same program leak records nothing.
    auto unchecked = Instantiate(plugin, 8, 6, false);
    ASSERT_TRUE(unchecked);
    ASSERT_TRUE(unchecked->SetParameter(1, 1, &error)) << error;
    ASSERT_TRUE(unchecked->ProcessTexture(&texture, {}, &error)) << error;
    EXPECT_TRUE(unchecked->ContractViolations().empty()) << "the check is opt-in";
    // The check did not catch this leak, so the test undoes it itself.
    glUseProgram(0);
    EXPECT_TRUE(unchecked->Release(&error)) << error;
    host::ReleaseInputTexture(&texture);
}

TEST_F(PluginDriverTest, ResizeRemakesTheOutputAndTellsThePlugin) {
    auto plugin = LoadFixture();
    ASSERT_TRUE(plugin);
    auto instance = Instantiate(plugin, 8, 6);
    ASSERT_TRUE(instance);
    TakeCalls();
    std::string error;
    // Resize sends one code, and the plug-in sees the new 16 x 12 viewport.
    ASSERT_TRUE(instance->Resize(16, 12, &error)) << error;
    EXPECT_EQ(TakeCalls(), Codes{23});
    EXPECT_EQ(lastFrame_().viewportWidth, 16u);
    EXPECT_EQ(lastFrame_().viewportHeight, 12u);

    // A uniform colour makes the stretch from 8 x 6 to 16 x 12 exact: every output pixel must
    // equal the input colour.
    const host::Picture input = Uniform(8, 6, 40, 80, 120, 200);
    ASSERT_TRUE(instance->ProcessFrame(input, {}, &error)) << error;
    host::Picture output;
    ASSERT_TRUE(instance->ReadOutput(&output, &error)) << error;
    EXPECT_EQ(output.rgba, Uniform(16, 12, 40, 80, 120, 200).rgba)
        << "the viewport covers the whole new output";

    // A zero width is refused and the size is named in the message; the output stays 16 wide and
    // the plug-in hears nothing.
    EXPECT_FALSE(instance->Resize(0, 5, &error));
    EXPECT_NE(error.find("output size 0 x 5"), std::string::npos) << error;
    EXPECT_EQ(instance->Output().width, 16u) << "a refused resize keeps the output";
    // Only the codes of the frame above; the refused resize sent none.
    EXPECT_EQ(TakeCalls(), (Codes{38, 20, 17}));
    EXPECT_TRUE(instance->Release(&error)) << error;
    EXPECT_TRUE(instance->ContractViolations().empty());
}

TEST_F(PluginDriverTest, InstancesInTwoContextsEachDrawInTheirOwn) {
    auto plugin = LoadFixture();
    ASSERT_TRUE(plugin);
    std::string error;
    // A second context of its own, whose instance must not see the first context's objects.
    auto otherContext = host::GLContext::Create(&error);
    ASSERT_TRUE(otherContext) << error;
    host::InstanceSettings settings;
    settings.width = 8;
    settings.height = 6;
    settings.checkGLContract = true;
    // Each instance is tied to the context it was created with.
    auto first = host::PluginInstance::Create(plugin, Context(), settings, &error);
    ASSERT_TRUE(first) << error;
    auto second = host::PluginInstance::Create(plugin, otherContext.get(), settings, &error);
    ASSERT_TRUE(second) << error;
    ASSERT_TRUE(second->SetParameter("Gain", 0.25f, &error)) << error;

    const host::Picture input = Pattern(8, 6);
    // Alternating frames between the two instances switches contexts on every call, twice over.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(first->ProcessFrame(input, {}, &error)) << error;
        ASSERT_TRUE(second->ProcessFrame(input, {}, &error)) << error;
    }
    host::Picture output;
    ASSERT_TRUE(first->ReadOutput(&output, &error)) << error;
    ExpectScaled(output, input, 1.0f);
    ASSERT_TRUE(second->ReadOutput(&output, &error)) << error;
    // Each output shows its own gain: 1 for the first instance and 0.25 for the second.
    ExpectScaled(output, input, 0.25f);
    EXPECT_TRUE(first->ContractViolations().empty());
    EXPECT_TRUE(second->ContractViolations().empty());
    EXPECT_TRUE(second->Release(&error)) << error;
    EXPECT_TRUE(first->Release(&error)) << error;
}

TEST_F(PluginDriverTest, BadRequestsFailWithAReason) {
    auto plugin = LoadFixture();
    ASSERT_TRUE(plugin);
    auto instance = Instantiate(plugin, 8, 6);
    ASSERT_TRUE(instance);
    // Released at once, so that calls after release can be tried.
    auto released = Instantiate(plugin, 8, 6);
    ASSERT_TRUE(released);
    std::string error;
    ASSERT_TRUE(released->Release(&error)) << error;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    float value = 0;
    std::string text;

    struct Case {
        const char* name;
        std::function<bool(std::string*)> call;
        const char* expected;
    };
    // Every case must fail, and its message must contain the expected fragment; all cases run in
    // order on the same two instances.
    const Case cases[] = {
        {"index out of range", [&](std::string* e) { return instance->SetParameter(99, 1.0f, e); },
         "parameter index 99 is out of range (the plug-in has 2 parameters)"},
        {"NaN", [&](std::string* e) { return instance->SetParameter(0, nan, e); }, "is not a finite value"},
        {"infinity", [&](std::string* e) { return instance->SetParameter(0, infinity, e); },
         "is not a finite value"},
        {"unknown name", [&](std::string* e) { return instance->SetParameter("Nope", 1.0f, e); },
         "no parameter named 'Nope'"},
        {"text to a number", [&](std::string* e) { return instance->SetParameterText(0, "x", e); },
         "parameter 0 'Gain' takes a number, not text"},
        {"text of a number", [&](std::string* e) { return instance->GetParameterText(0, &text, e); },
         "holds a number"},
        {"refused by the plug-in", [&](std::string* e) { return instance->SetParameter(0, 5.0f, e); },
         "parameter 0 'Gain': code 8 (set parameter) failed"},
        {"get into nowhere", [&](std::string* e) { return instance->GetParameter(0, nullptr, e); },
         "no place"},
        {"empty picture", [&](std::string* e) { return instance->ProcessFrame({}, {}, e); },
         "picture is empty"},
        {"NaN time",
         [&](std::string* e) {
             // NaN timing is reported even with no texture, so timing is checked before the frame
             // reaches the plug-in.
             return instance->ProcessTexture(nullptr, {nan, 120, 0}, e);
         },
         "frame timing must be finite"},
        {"infinite bpm",
         [&](std::string* e) {
             // An infinite tempo is refused the same way.
             return instance->ProcessTexture(nullptr, {0, infinity, 0}, e);
         },
         "frame timing must be finite"},
        {"no input for an effect", [&](std::string* e) { return instance->ProcessTexture(nullptr, {}, e); },
         "code 17 (process OpenGL) failed"},
        {"uncreated input",
         [&](std::string* e) {
             // A default InputTexture has never been created.
             host::InputTexture none;
             return instance->ProcessTexture(&none, {}, e);
         },
         "the input texture is not created"},
        {"events into nowhere", [&](std::string* e) { return instance->CollectParameterEvents(nullptr, e); },
         "no place"},
        {"set after release", [&](std::string* e) { return released->SetParameter(0, 1.0f, e); }, "released"},
        {"get after release", [&](std::string* e) { return released->GetParameter(0, &value, e); },
         "released"},
        {"frame after release", [&](std::string* e) { return released->ProcessFrame(Pattern(2, 2), {}, e); },
         "released"},
        {"resize after release", [&](std::string* e) { return released->Resize(4, 4, e); }, "released"},
        {"no plug-in",
         [&](std::string* e) { return bool(host::PluginInstance::Create(nullptr, Context(), {}, e)); },
         "no plug-in to instantiate"},
        {"no context",
         [&](std::string* e) { return bool(host::PluginInstance::Create(plugin, nullptr, {}, e)); },
         "no GL context"},
        {"zero size",
         [&](std::string* e) {
             // Only the height is zeroed; the default width appears as 640 in the message.
             host::InstanceSettings settings;
             settings.height = 0;
             return bool(host::PluginInstance::Create(plugin, Context(), settings, e));
         },
         "output size 640 x 0 is outside"},
    };
    for (const Case& c : cases) {
        std::string message;
        EXPECT_FALSE(c.call(&message)) << c.name;
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
    }
    // Gain still holds its default of 1, so the refused 5.0, NaN and infinity changed nothing.
    EXPECT_TRUE(instance->GetParameter(0, &value, &error)) << error;
    EXPECT_EQ(value, 1.0f) << "refused values left the parameter alone";
    EXPECT_TRUE(instance->Release(&error)) << error;
    // None of the failed requests left GL state behind.
    EXPECT_TRUE(instance->ContractViolations().empty());
}

}  // namespace
