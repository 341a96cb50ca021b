#include "BenchCommand.h"

#include <GL/glew.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchReport.h"
#include "DemoScene.h"
#include "GLContext.h"
#include "ParameterResolver.h"
#include "PassThrough.h"
#include "PluginInstance.h"
#include "Progress.h"
#include "RenderCommand.h"
#include "SectionClock.h"
#include "System.h"

namespace ffhost {
namespace {

// Enough for the plug-in's sizes to settle, its temporal passes to warm up and the driver to have
// built every shader variant it draws with.
constexpr int kWarmUpFrames = 5;
// On the moving demo, also long enough for what the motion sets off (debris pieces) to be under
// way: one second of the demo.
constexpr int kMovingWarmUpFrames = 60;
constexpr double kBenchFps = 60.0;
// Instantiations of each library, first and second instance, alternating which library goes first.
constexpr int kInstantiateRounds = 4;
// The demo's person mid-stride: a keyed figure with structure for every analysis pass.
constexpr double kSceneSeconds = 1.5;

int WarmUpFrames(const BenchOptions& options) { return options.moving ? kMovingWarmUpFrames : kWarmUpFrames; }

struct BenchFailure {
    int code = kExitFailure;
    std::string message;
};

struct Clocks {
    double wall = 0.0;
    double cpu = 0.0;
    static Clocks Now() { return {SteadySeconds(), ProcessCpuSeconds()}; }
};

class Bench {
public:
    Bench(const BenchOptions& options, host::HostTimeUnit hostTimeUnit, std::vector<std::string> paths)
        : options_(options), hostTimeUnit_(hostTimeUnit), paths_(std::move(paths)) {}
    bool Run(BenchResult* result, BenchFailure* failure);

private:
    bool Load(BenchFailure* failure);
    std::unique_ptr<host::PluginInstance> Instantiate(std::size_t plugin, FrameSize size, double* wallMs,
                                                      double* cpuMs, BenchFailure* failure);
    bool MeasureInstantiation(BenchResult* result, BenchFailure* failure);
    bool MeasureSize(FrameSize size, SizeResult* result, BenchFailure* failure);
    bool TimeFrame(host::PluginInstance& instance, const host::InputTexture& input, int frame,
                   PluginSamples* samples, BenchFailure* failure);

    const BenchOptions& options_;
    host::HostTimeUnit hostTimeUnit_;
    std::vector<std::string> paths_;
    std::vector<std::shared_ptr<host::LoadedPlugin>> plugins_;
    std::unique_ptr<host::GLContext> context_;
    SectionClock sections_;
};

bool Bench::Load(BenchFailure* failure) {
    // Host time drives the plug-in's clock, so both builds see the same frames.
    SetEnvironment("FX_DEMO_CLOCK", "1");
    std::string error;
    for (const std::string& path : paths_) {
        auto plugin = host::LoadedPlugin::Load(path, &error);
        if (!plugin) {
            *failure = {kExitFailure, error};
            return false;
        }
        plugins_.push_back(std::move(plugin));
    }
    // Mesa keeps compiled shaders on disk between runs; instantiation is timed compiling, unless the
    // user chose otherwise.
    if (std::getenv("MESA_SHADER_CACHE_DISABLE") == nullptr)
        SetEnvironment("MESA_SHADER_CACHE_DISABLE", "true");
    context_ = host::GLContext::Create(&error);
    if (!context_) {
        *failure = {kExitFailure, "cannot create an OpenGL 4.1 context: " + error};
        return false;
    }
    return true;
}

std::unique_ptr<host::PluginInstance> Bench::Instantiate(std::size_t plugin, FrameSize size, double* wallMs,
                                                         double* cpuMs, BenchFailure* failure) {
    host::InstanceSettings settings;
    settings.width = size.width;
    settings.height = size.height;
    settings.hostTimeUnit = hostTimeUnit_;
    // Every pixel is drawn anew each frame; a host clear would only add to the measured time.
    settings.clearBeforeFrame = false;
    // Only the plug-in's call is timed: the host's output framebuffer is no part of its cost.
    Clocks start;
    Clocks end;
    settings.beforeInstantiate = [&start] {
        glFinish();
        start = Clocks::Now();
    };
    settings.afterInstantiate = [&end] {
        glFinish();
        end = Clocks::Now();
    };
    std::string error;
    std::unique_ptr<host::PluginInstance> instance;
    {
        const StandardOutputToError keepOutputClean;
        instance = host::PluginInstance::Create(plugins_[plugin], context_.get(), settings, &error);
    }
    if (wallMs) *wallMs = (end.wall - start.wall) * 1000.0;
    if (cpuMs) *cpuMs = (end.cpu - start.cpu) * 1000.0;
    if (!instance) {
        *failure = {kExitFailure, paths_[plugin] + ": " + error};
        return nullptr;
    }
    std::vector<std::string> params = options_.params;
    if (plugin == 1) params.insert(params.end(), options_.paramsB.begin(), options_.paramsB.end());
    bool usage = false;
    if (!ApplyParameters(*instance, params, &usage, &error)) {
        *failure = {usage ? kExitUsage : kExitFailure, paths_[plugin] + ": " + error};
        instance->Release(&error);
        return nullptr;
    }
    return instance;
}

// The first instance of a library compiles its programs; a second one finds them made. Rounds in
// the order A B, B A, ..., each pair released before the next, and the medians kept: the driver's
// one-time work in a process falls on whichever library comes first, and would make it the slower.
bool Bench::MeasureInstantiation(BenchResult* result, BenchFailure* failure) {
    const FrameSize size = options_.sizes.front();
    std::vector<Samples> firsts(plugins_.size());
    std::vector<Samples> seconds(plugins_.size());
    for (int round = 0; round < kInstantiateRounds; ++round) {
        for (std::size_t k = 0; k < plugins_.size(); ++k) {
            const std::size_t p = round % 2 == 0 ? k : plugins_.size() - 1 - k;
            InstantiateTimes times;
            auto first = Instantiate(p, size, &times.firstWallMs, &times.firstCpuMs, failure);
            if (!first) return false;
            auto second = Instantiate(p, size, &times.secondWallMs, &times.secondCpuMs, failure);
            std::string ignored;
            if (second) second->Release(&ignored);
            first->Release(&ignored);
            if (!second) return false;
            firsts[p].Add(times.firstWallMs, times.firstCpuMs);
            seconds[p].Add(times.secondWallMs, times.secondCpuMs);
        }
    }
    for (std::size_t p = 0; p < plugins_.size(); ++p) {
        result->instantiate.push_back({SpreadOf(firsts[p].wallMs).median, SpreadOf(firsts[p].cpuMs).median,
                                       SpreadOf(seconds[p].wallMs).median,
                                       SpreadOf(seconds[p].cpuMs).median});
    }
    return true;
}

bool Bench::TimeFrame(host::PluginInstance& instance, const host::InputTexture& input, int frame,
                      PluginSamples* samples, BenchFailure* failure) {
    const host::FrameTiming timing = TimingOfFrame(frame, kBenchFps, 120.0);
    std::string error;
    glFinish();
    sections_.StartFrame();
    const Clocks start = Clocks::Now();
    const bool drawn = instance.ProcessTexture(&input, timing, &error);
    glFinish();
    const Clocks end = Clocks::Now();
    if (!drawn) {
        *failure = {kExitFailure,
                    instance.Owner().Path() + ": frame " + std::to_string(frame) + ": " + error};
        return false;
    }
    if (samples == nullptr) return true;
    samples->frame.Add((end.wall - start.wall) * 1000.0, (end.cpu - start.cpu) * 1000.0);
    for (const SectionTime& section : sections_.Sections())
        samples->AddSection(section.label, section.wallMs, section.cpuMs);
    return true;
}

bool Bench::MeasureSize(FrameSize size, SizeResult* result, BenchFailure* failure) {
    result->size = size;
    result->plugins.resize(plugins_.size());
    DemoScene scene(static_cast<int>(size.width), static_cast<int>(size.height));
    host::Picture picture = host::Picture::Blank(size.width, size.height);
    scene.Draw(options_.moving ? 0.0 : kSceneSeconds, picture.rgba.data());

    std::string error;
    host::InputTexture input;
    host::OutputTarget passOutput;
    PassThrough pass;
    std::vector<std::unique_ptr<host::PluginInstance>> instances;
    bool ok = host::CreateInputTexture(picture, 0, 0, &input, &error) &&
              host::CreateOutputTarget(size.width, size.height, &passOutput, &error) &&
              CreatePassThrough(&pass, &error);
    if (!ok) *failure = {kExitFailure, error};
    for (std::size_t p = 0; ok && p < plugins_.size(); ++p) {
        instances.push_back(Instantiate(p, size, nullptr, nullptr, failure));
        ok = instances.back() != nullptr;
    }
    // Frame by frame, A then B then the quad, so that the machine's changing load falls on all.
    const bool timed = ok && sections_.Attach();
    const int warmUp = WarmUpFrames(options_);
    for (int frame = 0; ok && frame < warmUp + options_.frames; ++frame) {
        const bool counted = frame >= warmUp;
        // The moving demo at the frame's host time, as render draws it; drawn and uploaded untimed.
        if (options_.moving && frame > 0) {
            scene.Draw(TimingOfFrame(frame, kBenchFps, 120.0).hostTime, picture.rgba.data());
            ok = host::UpdateInputTexture(input, picture, &error);
            if (!ok) *failure = {kExitFailure, error};
        }
        for (std::size_t p = 0; ok && p < instances.size(); ++p)
            ok = TimeFrame(*instances[p], input, frame, counted ? &result->plugins[p] : nullptr, failure);
        if (!ok) break;
        glFinish();
        const Clocks start = Clocks::Now();
        DrawPassThrough(pass, input, passOutput);
        glFinish();
        const Clocks end = Clocks::Now();
        if (counted)
            result->passThrough.Add((end.wall - start.wall) * 1000.0, (end.cpu - start.cpu) * 1000.0);
    }
    if (timed) sections_.Detach();
    for (auto& instance : instances) {
        if (instance) instance->Release(&error);
    }
    ReleasePassThrough(&pass);
    host::ReleaseOutputTarget(&passOutput);
    host::ReleaseInputTexture(&input);
    return ok;
}

bool Bench::Run(BenchResult* result, BenchFailure* failure) {
    result->frames = options_.frames;
    result->warmUpFrames = WarmUpFrames(options_);
    result->moving = options_.moving;
    result->pluginPaths = paths_;
    if (!Load(failure) || !MeasureInstantiation(result, failure)) return false;
    for (FrameSize size : options_.sizes) {
        result->sizes.emplace_back();
        if (!MeasureSize(size, &result->sizes.back(), failure)) return false;
    }
    return true;
}

}  // namespace

int RunBench(const Command& command, std::FILE* out, std::FILE* err) {
    std::vector<std::string> paths = {command.plugin};
    if (!command.bench.pluginB.empty()) paths.push_back(command.bench.pluginB);
    Bench bench(command.bench, command.hostTimeUnit, paths);
    BenchResult result;
    BenchFailure failure;
    if (!bench.Run(&result, &failure)) {
        std::fflush(out);
        std::fprintf(err, "ffhost: %s\n", failure.message.c_str());
        return failure.code;
    }
    const std::string text = command.bench.json ? BenchJson(result) : BenchTable(result);
    std::fputs(text.c_str(), out);
    return kExitSuccess;
}

}  // namespace ffhost
