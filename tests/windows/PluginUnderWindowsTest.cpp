// The Windows DLL driven in-process by the Windows host library (WGL context, LoadLibraryW), on
// the demo input with the deterministic clock: its output must be valid premultiplied colour,
// transparent away from the person, and leave the GL state as the FFGL contract demands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "DemoScene.h"
#include "GLContext.h"
#include "LoadedPlugin.h"
#include "Picture.h"
#include "PluginInstance.h"
#include "System.h"

namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;
constexpr int kFrames = 24;
constexpr double kFps = 30.0;
// How far the effect may reach beyond the person's silhouette (soft mask, edge smoothing), in
// pixels of this frame size.
constexpr int kMargin = 12;

// Marks every pixel within `radius` (square neighbourhood) of a pixel that is set.
std::vector<std::uint8_t> Dilate(const std::vector<std::uint8_t>& mask, int width, int height, int radius) {
    std::vector<std::uint8_t> rows(mask.size(), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!mask[std::size_t(y) * width + x]) continue;
            for (int dx = std::max(0, x - radius); dx <= std::min(width - 1, x + radius); ++dx)
                rows[std::size_t(y) * width + dx] = 1;
        }
    }
    std::vector<std::uint8_t> dilated(mask.size(), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!rows[std::size_t(y) * width + x]) continue;
            for (int dy = std::max(0, y - radius); dy <= std::min(height - 1, y + radius); ++dy)
                dilated[std::size_t(dy) * width + x] = 1;
        }
    }
    return dilated;
}

class PluginUnderWindows : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The plug-in reads the switch once, at its first frame.
        ffhost::SetEnvironment("FX_DEMO_CLOCK", "1");
    }

    void SetUp() override {
        std::string error;
        context_ = host::GLContext::Create(&error);
        ASSERT_NE(context_, nullptr) << error;
        plugin_ = host::LoadedPlugin::Load(ORV_PLUGIN_PATH, &error);
        ASSERT_NE(plugin_, nullptr) << error;
        host::InstanceSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.checkGLContract = true;
        instance_ = host::PluginInstance::Create(plugin_, context_.get(), settings, &error);
        ASSERT_NE(instance_, nullptr) << error;
    }

    void TearDown() override {
        if (instance_) {
            std::string error;
            EXPECT_TRUE(instance_->Release(&error)) << error;
            EXPECT_TRUE(instance_->ContractViolations().empty());
            for (const std::string& violation : instance_->ContractViolations()) ADD_FAILURE() << violation;
        }
    }

    std::unique_ptr<host::GLContext> context_;
    std::shared_ptr<host::LoadedPlugin> plugin_;
    std::unique_ptr<host::PluginInstance> instance_;
};

TEST_F(PluginUnderWindows, DrawsValidPremultipliedColourOnlyNearThePerson) {
    ffhost::DemoScene scene(kWidth, kHeight);
    host::Picture input = host::Picture::Blank(kWidth, kHeight);
    host::Picture output;
    std::vector<std::uint8_t> personSoFar(std::size_t(kWidth) * kHeight, 0);
    std::size_t drawnPixels = 0;

    for (int frame = 0; frame < kFrames; ++frame) {
        const double seconds = frame / kFps;
        ASSERT_TRUE(scene.Draw(seconds, input.rgba.data()));
        for (std::size_t i = 0; i < personSoFar.size(); ++i) personSoFar[i] |= input.rgba[i * 4 + 3] > 0;

        host::FrameTiming timing;
        timing.hostTime = seconds;
        timing.barPhase = static_cast<float>(std::fmod(seconds * 2.0 / 4.0, 1.0));
        std::string error;
        ASSERT_TRUE(instance_->ProcessFrame(input, timing, &error)) << "frame " << frame << ": " << error;
        ASSERT_TRUE(instance_->ReadOutput(&output, &error)) << error;

        const auto nearPerson = Dilate(personSoFar, kWidth, kHeight, kMargin);
        int invalid = 0;
        int stray = 0;
        for (std::size_t i = 0; i < nearPerson.size(); ++i) {
            const std::uint8_t* pixel = &output.rgba[i * 4];
            invalid += pixel[0] > pixel[3] || pixel[1] > pixel[3] || pixel[2] > pixel[3];
            stray += pixel[3] > 0 && !nearPerson[i];
            drawnPixels += pixel[3] > 0;
        }
        EXPECT_EQ(invalid, 0) << "frame " << frame << ": pixels whose colour exceeds their alpha";
        EXPECT_EQ(stray, 0) << "frame " << frame << ": visible pixels more than " << kMargin
                            << " px from the person";
    }
    EXPECT_GT(drawnPixels, 0u) << "the plug-in drew nothing in " << kFrames << " frames";
}

}  // namespace
