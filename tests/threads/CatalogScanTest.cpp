// A host's catalog scan beside a live layer: its UI thread loads the library, asks the metadata
// codes, sends code 2 and unloads, over and over, while its render thread instantiates, draws and
// destroys instances of the same library. Every scan must read the same parameter table and every
// frame must equal the one the layer draws with no scan running.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

constexpr auto kRaceTime = std::chrono::seconds(3);
// Under ThreadSanitizer a round can take most of the race time: at least these many are drawn.
constexpr int kMinRacedRounds = 2;
constexpr int kFramesPerRound = 4;

// The flags the two threads meet by: the layer says when its clean round is drawn and when it has
// stopped; the scan starts on the first and ends on the second.
struct Race {
    std::atomic<bool> scanning{false};
    std::atomic<bool> stopped{false};
};

bool SameParameter(const host::ParameterDescription& a, const host::ParameterDescription& b) {
    if (a.internalName != b.internalName || a.displayName != b.displayName || a.type != b.type ||
        a.defaultValue != b.defaultValue || a.defaultText != b.defaultText || a.minimum != b.minimum ||
        a.maximum != b.maximum || a.options.size() != b.options.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.options.size(); ++i) {
        if (a.options[i].label != b.options[i].label || a.options[i].value != b.options[i].value)
            return false;
    }
    return true;
}

// The render thread: one round drawn before the scan starts, then rounds until the race time is
// over (and at least kMinRacedRounds), each frame compared with the clean round's.
struct Layer {
    std::shared_ptr<host::LoadedPlugin> plugin;
    std::vector<std::string> failures;
    int racedRounds = 0;

    bool Round(host::GLContext* context, std::vector<host::Picture>* frames) {
        std::string error;
        auto instance = host::PluginInstance::Create(plugin, context, SceneSettings(), &error);
        if (!instance) {
            failures.push_back("instantiate: " + error);
            return false;
        }
        const host::Picture inputs[2] = {Figure(-0.05f), Figure(0.05f)};
        for (int frame = 0; frame < kFramesPerRound; ++frame) {
            host::FrameTiming timing;
            timing.hostTime = (frame + 1) / 30.0;
            frames->emplace_back();
            if (!instance->ProcessFrame(inputs[frame % 2], timing, &error) ||
                !instance->ReadOutput(&frames->back(), &error)) {
                failures.push_back("frame " + std::to_string(frame) + ": " + error);
            }
        }
        if (!instance->Release(&error)) failures.push_back("release: " + error);
        for (const std::string& violation : instance->ContractViolations()) failures.push_back(violation);
        return true;
    }

    void Run(Race& race) {
        std::string error;
        auto context = host::GLContext::Create(&error);
        if (!context) return failures.push_back(error);
        std::vector<host::Picture> clean;
        if (!Round(context.get(), &clean)) return;
        race.scanning = true;
        const auto end = std::chrono::steady_clock::now() + kRaceTime;
        while (std::chrono::steady_clock::now() < end || racedRounds < kMinRacedRounds) {
            std::vector<host::Picture> frames;
            if (!Round(context.get(), &frames)) return;
            ++racedRounds;
            for (std::size_t i = 0; i < frames.size() && i < clean.size(); ++i) {
                if (frames[i].rgba != clean[i].rgba) {
                    failures.push_back("round " + std::to_string(racedRounds) + ", frame " +
                                       std::to_string(i) + " differs from the clean one");
                }
            }
        }
    }
};

// The UI thread: a whole load, with every load-time question, then the metadata codes a host's
// browser asks beyond them, then unload (code 2 and the library closed).
struct Scanner {
    std::vector<host::ParameterDescription> expected;
    std::vector<std::string> failures;
    int scans = 0;

    void AskBrowserCodes(const host::LoadedPlugin& plugin) {
        for (FFUInt32 index = 0; index < expected.size(); ++index) {
            if (plugin.Call(ff::GetParameterUsage, MixedUInt(index), nullptr).UIntValue != 0)
                failures.push_back("code 32 for parameter " + std::to_string(index));
            if (plugin.Call(ff::GetParameterVisibility, MixedUInt(index), nullptr).UIntValue != 1)
                failures.push_back("code 45 for parameter " + std::to_string(index));
            char group[8];
            std::memset(group, 'x', sizeof(group));
            GetStringStruct query{index, {group, sizeof(group) - 1}};
            if (plugin.Call(ff::GetParameterGroup, MixedPointer(&query), nullptr).UIntValue != FF_SUCCESS ||
                group[0] != '\0') {
                failures.push_back("code 50 for parameter " + std::to_string(index));
            }
        }
    }

    void Run(const std::string& path, Race& race) {
        while (!race.scanning && !race.stopped) std::this_thread::yield();
        while (!race.stopped) {
            std::string error;
            auto plugin = host::LoadedPlugin::Load(path, &error);
            if (!plugin) return failures.push_back("scan " + std::to_string(scans) + ": " + error);
            const auto& found = plugin->Parameters();
            bool same = found.size() == expected.size();
            for (std::size_t i = 0; same && i < found.size(); ++i)
                same = SameParameter(found[i], expected[i]);
            if (!same) failures.push_back("scan " + std::to_string(scans) + " read another parameter table");
            AskBrowserCodes(*plugin);
            ++scans;
        }
    }
};

TEST(CatalogScan, ScanningBesideALiveLayerLeavesItsFramesAndAnswersIntact) {
    setenv("FX_DEMO_CLOCK", "1", 1);
    std::shared_ptr<host::LoadedPlugin> plugin = LoadOrvPlugin();
    ASSERT_NE(plugin, nullptr);
    ASSERT_EQ(plugin->Parameters().size(), 24u);

    Race race;
    Layer layer{plugin, {}, 0};
    // Two scans at once, as from a host's browser and its preset loader: each one's code 2 comes
    // while the other still asks.
    Scanner scanners[2] = {{plugin->Parameters(), {}, 0}, {plugin->Parameters(), {}, 0}};
    std::thread render([&] {
        layer.Run(race);
        race.stopped = true;
    });
    std::thread first([&] { scanners[0].Run(plugin->Path(), race); });
    std::thread second([&] { scanners[1].Run(plugin->Path(), race); });
    render.join();
    first.join();
    second.join();

    for (const std::string& failure : layer.failures) ADD_FAILURE() << "layer: " << failure;
    EXPECT_GT(layer.racedRounds, 0);
    for (const Scanner& scanner : scanners) {
        for (const std::string& failure : scanner.failures) ADD_FAILURE() << "scan: " << failure;
        EXPECT_GT(scanner.scans, 0);
    }
    std::printf("%d rounds drawn beside %d and %d scans\n", layer.racedRounds, scanners[0].scans,
                scanners[1].scans);
    // The library is still whole after all those code 2 calls: loading it again asks everything anew.
    EXPECT_NE(host::LoadedPlugin::Load(plugin->Path(), nullptr), nullptr);
}

}  // namespace
}  // namespace orv::test
