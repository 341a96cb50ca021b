// Parameter calls from a host's UI thread on an instance its render thread is drawing with: code 8
// while code 17 runs, code 9 reading back, and code 7 asked from two threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GLContext.h"
#include "PluginFixture.h"
#include "PluginInstance.h"
#include "ThreadScene.h"

namespace orv::test {
namespace {

constexpr int kFrames = 24;

class ParametersFromAnotherThread : public testing::Test {
protected:
    void SetUp() override {
        setenv("FX_DEMO_CLOCK", "1", 1);
        plugin_ = LoadOrvPlugin();
        ASSERT_NE(plugin_, nullptr);
        std::string error;
        context_ = host::GLContext::Create(&error);
        ASSERT_NE(context_, nullptr) << error;
    }

    std::unique_ptr<host::PluginInstance> MakeInstance() {
        std::string error;
        auto instance = host::PluginInstance::Create(plugin_, context_.get(), SceneSettings(), &error);
        EXPECT_NE(instance, nullptr) << error;
        return instance;
    }

    // Frame `frame` of the sequence every instance here draws: the figure moving back and forth,
    // one frame each 1/30 s.
    static bool DrawFrame(host::PluginInstance& instance, int frame, host::Picture* out, std::string* error) {
        const host::Picture inputs[2] = {Figure(-0.05f), Figure(0.05f)};
        host::FrameTiming timing;
        timing.hostTime = (frame + 1) / 30.0;
        return instance.ProcessFrame(inputs[frame % 2], timing, error) && instance.ReadOutput(out, error);
    }

    // The whole sequence drawn with one parameter held at `value` throughout.
    std::vector<host::Picture> CleanFrames(FFUInt32 parameter, float value) {
        std::vector<host::Picture> frames(kFrames);
        auto instance = MakeInstance();
        if (!instance) return {};
        std::string error;
        EXPECT_TRUE(instance->SetParameter(parameter, value, &error)) << error;
        for (int frame = 0; frame < kFrames; ++frame) {
            EXPECT_TRUE(DrawFrame(*instance, frame, &frames[frame], &error)) << error;
        }
        EXPECT_TRUE(instance->Release(&error)) << error;
        return frames;
    }

    std::shared_ptr<host::LoadedPlugin> plugin_;
    std::unique_ptr<host::GLContext> context_;
};

// "Studio_3D" is read by the choice of program, by its uniform and by the cut of the main pass to
// the person: a frame that read it more than once could see 0 in one place and 1 in another and
// draw a picture that neither value gives. Every frame must be one of the two clean ones.
TEST_F(ParametersFromAnotherThread, EveryFrameReadsOneSnapshotWhileTheUiThreadSets) {
    const host::ParameterDescription* studio = plugin_->FindParameter("Studio_3D");
    ASSERT_NE(studio, nullptr);
    const std::vector<host::Picture> clean[2] = {CleanFrames(studio->index, 0.0f),
                                                 CleanFrames(studio->index, 1.0f)};
    ASSERT_EQ(clean[0].size(), static_cast<std::size_t>(kFrames));
    ASSERT_EQ(clean[1].size(), static_cast<std::size_t>(kFrames));
    ASSERT_NE(clean[0].back().rgba, clean[1].back().rgba) << "the relief must show in the picture";

    auto instance = MakeInstance();
    ASSERT_NE(instance, nullptr);
    std::atomic<bool> drawing{true};
    int sets = 0;
    std::vector<std::string> uiFailures;
    std::thread ui([&] {
        for (float value = 1.0f; drawing; value = 1.0f - value, ++sets) {
            SetParameterStruct set{studio->index, MixedFloat(value)};
            if (instance->Call(ff::SetParameter, MixedPointer(&set)).UIntValue != FF_SUCCESS)
                uiFailures.push_back("code 8 failed");
            // Only this thread sets, so code 9 must give back what it has just set.
            const float read = FloatOf(instance->Call(ff::GetParameter, MixedUInt(studio->index)));
            if (read != value) uiFailures.push_back("code 9 gave " + std::to_string(read));
            std::this_thread::yield();
        }
    });
    std::string error;
    for (int frame = 0; frame < kFrames; ++frame) {
        host::Picture drawn;
        ASSERT_TRUE(DrawFrame(*instance, frame, &drawn, &error)) << error;
        EXPECT_TRUE(drawn.rgba == clean[0][frame].rgba || drawn.rgba == clean[1][frame].rgba)
            << "frame " << frame << " is neither the clean frame without the relief nor the one with it";
    }
    drawing = false;
    ui.join();
    for (const std::string& failure : uiFailures) ADD_FAILURE() << failure;
    EXPECT_GT(sets, kFrames) << "the UI thread set the parameter all along";
    EXPECT_TRUE(instance->Release(&error)) << error;
    for (const std::string& violation : instance->ContractViolations()) ADD_FAILURE() << violation;
}

// Two threads ask code 7 of one instance, each for its own parameter: each must always read its
// own parameter's text, whole, however the calls interleave.
TEST_F(ParametersFromAnotherThread, DisplayTextFromTwoThreadsIsEachThreadsOwn) {
    constexpr int kCalls = 300000;
    auto instance = MakeInstance();
    ASSERT_NE(instance, nullptr);
    std::string error;
    ASSERT_TRUE(instance->SetParameter("Density", 34.0f, &error)) << error;
    ASSERT_TRUE(instance->SetParameter("Line_Width", 0.5f, &error)) << error;
    struct Asker {
        FFUInt32 parameter;
        const char* expected;
        int wrong = 0;
    };
    Asker askers[2] = {{plugin_->FindParameter("Density")->index, "34.000000"},
                       {plugin_->FindParameter("Line_Width")->index, "0.500000"}};
    const auto ask = [&instance](Asker& asker) {
        for (int call = 0; call < kCalls; ++call) {
            const auto* text = static_cast<const char*>(
                instance->Call(ff::GetParameterDisplay, MixedUInt(asker.parameter)).PointerValue);
            if (text == nullptr || std::strcmp(text, asker.expected) != 0) ++asker.wrong;
        }
    };
    std::thread first(ask, std::ref(askers[0]));
    std::thread second(ask, std::ref(askers[1]));
    first.join();
    second.join();
    EXPECT_EQ(askers[0].wrong, 0) << "wrong texts for Density";
    EXPECT_EQ(askers[1].wrong, 0) << "wrong texts for Line Width";
    EXPECT_TRUE(instance->Release(&error)) << error;
}

}  // namespace
}  // namespace orv::test
