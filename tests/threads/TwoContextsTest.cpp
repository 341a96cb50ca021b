// Two host threads, each with its own GL context, instantiate, render and destroy instances of
// the built library at the same time, sharing its process-wide state (program cache, target pool,
// loader, instance registry). Both draw the same frames from the same input and times, so their
// pictures must match each other exactly, and every call must keep the GL state contract.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

constexpr int kRounds = 3;
constexpr int kFramesPerRound = 6;

// One host thread's whole life: its context, then rounds of instantiate, frames, destroy. The
// rounds alternate the direct path and the pooled half-scale path. Failures are collected,
// since assertions belong to the main thread.
struct HostThread {
    std::shared_ptr<host::LoadedPlugin> plugin;
    std::vector<host::Picture> frames;
    std::vector<std::string> failures;

    void Run() {
        std::string error;
        auto context = host::GLContext::Create(&error);
        if (!context) return failures.push_back(error);
        const host::Picture inputs[2] = {Figure(-0.05f), Figure(0.05f)};
        for (int round = 0; round < kRounds; ++round) {
            auto instance = host::PluginInstance::Create(plugin, context.get(), SceneSettings(), &error);
            if (!instance) return failures.push_back("instantiate: " + error);
            if (!instance->SetParameter("Render_Scale", round % 2 == 0 ? 1.0f : 3.0f, &error))
                failures.push_back(error);
            for (int frame = 0; frame < kFramesPerRound; ++frame) {
                host::FrameTiming timing;
                timing.hostTime = (frame + 1) / 30.0;
                if (!instance->ProcessFrame(inputs[frame % 2], timing, &error)) failures.push_back(error);
                frames.emplace_back();
                if (!instance->ReadOutput(&frames.back(), &error)) failures.push_back(error);
            }
            if (!instance->Release(&error)) failures.push_back(error);
            for (const std::string& violation : instance->ContractViolations()) failures.push_back(violation);
        }
    }
};

TEST(TwoContexts, InstancesOnTwoThreadsRenderTheSameFramesAtOnce) {
    setenv("FX_DEMO_CLOCK", "1", 1);
    std::shared_ptr<host::LoadedPlugin> plugin = LoadOrvPlugin();
    ASSERT_NE(plugin, nullptr);
    HostThread first{plugin, {}, {}};
    HostThread second{plugin, {}, {}};
    std::thread a([&] { first.Run(); });
    std::thread b([&] { second.Run(); });
    a.join();
    b.join();

    for (const HostThread* thread : {&first, &second}) {
        for (const std::string& failure : thread->failures) ADD_FAILURE() << failure;
    }
    ASSERT_EQ(first.frames.size(), static_cast<std::size_t>(kRounds * kFramesPerRound));
    ASSERT_EQ(second.frames.size(), first.frames.size());
    for (std::size_t i = 0; i < first.frames.size(); ++i) {
        EXPECT_EQ(first.frames[i].rgba, second.frames[i].rgba) << "frame " << i;
    }
    // The strands were drawn, not an empty picture twice.
    const auto& last = first.frames.back().rgba;
    EXPECT_NE(std::count_if(last.begin(), last.end(), [](std::uint8_t v) { return v != 0; }), 0);
}

}  // namespace
}  // namespace orv::test
