#include "RenderCommand.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "ContactSheet.h"
#include "Ffmpeg.h"
#include "FrameFiles.h"
#include "FrameStep.h"
#include "GLContext.h"
#include "InputSource.h"
#include "NumberText.h"
#include "OutputGuard.h"
#include "OutputSink.h"
#include "ParameterResolver.h"
#include "PngFile.h"
#include "Progress.h"
#include "System.h"

namespace ffhost {
namespace {

constexpr int kBeatsPerBar = 4;
// What a shell reports for a program ended by Ctrl-C: 128 + SIGINT.
constexpr int kExitInterrupted = 130;
// Aspect ratios closer than this are the same picture shape.
constexpr double kAspectTolerance = 0.01;

struct RenderPlan {
    FrameSize size;
    int frames = 0;
    int asked = 0;  // --frames, 0 when not given
    double fps = 0.0;
};

// A failed step: the exit code and what to tell the user.
struct Failure {
    int code = kExitFailure;
    std::string message;
};

// How a run of frames ended.
struct FramesDone {
    int count = 0;
    bool interrupted = false;
};

RenderPlan PlanRender(const RenderOptions& options, const InputSource& input,
                      std::vector<std::string>* notes) {
    RenderPlan plan;
    const FrameSize native = input.NativeSize();
    plan.size = options.size.value_or(native);
    plan.fps = options.fps.value_or(input.NativeFps() > 0.0 ? input.NativeFps() : kDefaultFps);
    const int length = input.Length();
    plan.asked = options.frames.value_or(0);
    plan.frames = std::min(options.frames.value_or(length > 0 ? length : kDemoFrames),
                           length > 0 ? length : kMaxFrames);
    const double nativeAspect = double(native.width) / native.height;
    const double aspect = double(plan.size.width) / plan.size.height;
    if (options.size && std::abs(aspect / nativeAspect - 1.0) > kAspectTolerance) {
        notes->push_back("the input is " + std::to_string(native.width) + "x" +
                         std::to_string(native.height) + "; --size " + std::to_string(plan.size.width) + "x" +
                         std::to_string(plan.size.height) + " stretches it to another shape");
    }
    return plan;
}

std::optional<Failure> CheckVideoTools(const RenderOptions& options) {
    std::string error;
    if (options.input.kind == InputKind::Video && (RequireProgram("ffprobe", "video input", &error).empty() ||
                                                   RequireProgram("ffmpeg", "video input", &error).empty())) {
        return Failure{kExitFailure, error};
    }
    if (options.output && options.output->kind == OutputKind::Video &&
        RequireProgram("ffmpeg", "video output", &error).empty()) {
        return Failure{kExitFailure, error};
    }
    return std::nullopt;
}

std::optional<Failure> ApplyParameterOptions(host::PluginInstance& instance,
                                             const std::vector<std::string>& assignments) {
    bool usage = false;
    std::string error;
    if (ApplyParameters(instance, assignments, &usage, &error)) return std::nullopt;
    return Failure{usage ? kExitUsage : kExitFailure, error};
}

// An effect that keys on alpha sees an opaque picture as all foreground. When the plug-in offers
// a brightness key among its mask sources and it is not chosen yet, the hint names the setting.
std::string OpaqueInputHint(const host::PluginInstance& instance) {
    for (const host::ParameterDescription& parameter : instance.Parameters()) {
        if (parameter.type != ff::TypeOption || parameter.displayName != "Mask Source") continue;
        float current = 0.0f;
        std::string error;
        if (!instance.GetParameter(parameter.index, &current, &error)) return {};
        for (const host::ParameterOption& option : parameter.options) {
            if (option.label.find("Luma") == std::string::npos) continue;
            if (option.value == current) return {};
            const std::string setting = "--param \"" + parameter.displayName + "=" + option.label + "\"";
            return "an opaque picture is all foreground to an alpha key; to key by brightness use " + setting;
        }
    }
    return {};
}

// Everything one render needs once the plug-in is instantiated.
struct RenderSession {
    const RenderOptions& options;
    RenderPlan plan;
    host::PluginInstance& instance;
    InputSource& input;
    OutputSink* output;
    ContactSheet* sheet;
    std::FILE* err;
};

std::optional<Failure> RunFrames(RenderSession& session, FramesDone* done) {
    FrameStep step(session.plan.size);
    const bool terminal = IsTerminal(session.err);
    Progress progress(session.err, ChooseProgressStyle(session.options.quiet, terminal), session.plan.frames,
                      SteadySeconds, TerminalColumns(session.err));
    std::string error;
    *done = FramesDone{};
    for (int frame = 0; frame < session.plan.frames; ++frame) {
        if (InterruptRequested()) {
            done->interrupted = true;
            break;
        }
        const host::FrameTiming timing = TimingOfFrame(frame, session.plan.fps, session.options.bpm);
        const FrameOutcome outcome = step.Draw(session.input, session.instance, frame, timing, &error);
        if (outcome != FrameOutcome::Drawn) {
            progress.Finish();
            if (outcome == FrameOutcome::InputEnded && frame > 0) break;  // a video shorter than it said
            return Failure{kExitFailure, error.empty() ? "the input gave no frames" : error};
        }
        if (session.output && !session.output->Write(frame, step.Result(), &error)) {
            progress.Finish();
            return Failure{kExitFailure, error};
        }
        if (session.sheet) session.sheet->Offer(frame, step.Result());
        done->count = frame + 1;
        progress.Advance(frame + 1);
    }
    progress.Finish();
    return std::nullopt;
}

class Renderer {
public:
    Renderer(const RenderOptions& options, host::HostTimeUnit hostTimeUnit, std::FILE* out, std::FILE* err)
        : options_(options), hostTimeUnit_(hostTimeUnit), out_(out), err_(err) {}

    std::optional<Failure> Run(const std::string& pluginPath);

private:
    std::optional<Failure> Prepare(const std::string& pluginPath);
    std::optional<Failure> OpenOutputs();
    std::optional<Failure> Finish(const FramesDone& done, double startSeconds);
    void PrintSummary(const FramesDone& done, double seconds) const;
    // A line on the standard error stream, unless the user asked for quiet.
    void Say(const std::string& text) const;

    const RenderOptions& options_;
    host::HostTimeUnit hostTimeUnit_;
    std::FILE* out_;
    std::FILE* err_;
    std::shared_ptr<host::LoadedPlugin> plugin_;
    std::unique_ptr<InputSource> input_;
    RenderPlan plan_;
    std::unique_ptr<host::GLContext> context_;
    std::unique_ptr<host::PluginInstance> instance_;
    std::unique_ptr<OutputSink> output_;
    std::optional<ContactSheet> sheet_;
};

void Renderer::Say(const std::string& text) const {
    if (!options_.quiet) std::fprintf(err_, "ffhost: %s\n", text.c_str());
}

std::optional<Failure> Renderer::Prepare(const std::string& pluginPath) {
    std::string error;
    int exitCode = kExitUsage;
    if (!CheckOutputs(options_, &exitCode, &error)) return Failure{exitCode, error};
    if (auto failure = CheckVideoTools(options_)) return failure;
    ChooseClock(options_.realtime);
    plugin_ = host::LoadedPlugin::Load(pluginPath, &error);
    if (!plugin_) return Failure{kExitFailure, error};
    input_ = OpenInput(options_.input, &error);
    if (!input_) return Failure{kExitFailure, error};
    std::vector<std::string> notes;
    plan_ = PlanRender(options_, *input_, &notes);

    context_ = host::GLContext::Create(&error);
    if (!context_) return Failure{kExitFailure, "cannot create an OpenGL 4.1 context: " + error};
    instance_ = StartInstance(plugin_, context_.get(), plan_.size, hostTimeUnit_, &error);
    if (!instance_) return Failure{kExitFailure, error};
    if (auto failure = ApplyParameterOptions(*instance_, options_.params)) return failure;
    Say("input: " + DescribeInput(options_.input, *input_));
    if (!input_->HasAlpha()) {
        const std::string hint = OpaqueInputHint(*instance_);
        if (!hint.empty()) notes.push_back(hint);
    }
    for (const std::string& note : notes) Say("note: " + note);
    if (!input_->Start(plan_.size, &error)) return Failure{kExitFailure, error};
    return OpenOutputs();
}

std::optional<Failure> Renderer::OpenOutputs() {
    std::string error, createdFolder;
    if (options_.output) {
        if (!RemoveOldFrames(*options_.output, &error)) return Failure{kExitFailure, error};
        output_ =
            OpenOutput(*options_.output, plan_.size, plan_.fps, options_.background, &createdFolder, &error);
        if (!output_) return Failure{kExitFailure, error};
        if (!createdFolder.empty()) Say("created the folder '" + createdFolder + "'");
    }
    if (!options_.contactSheet.empty()) {
        createdFolder.clear();
        SheetLayout layout;
        if (!PlanSheet(plan_.frames, plan_.size.width, plan_.size.height, options_.sheetColumns,
                       options_.sheetTiles, &layout, &error) ||
            !PrepareOutputFile(options_.contactSheet, &createdFolder, &error)) {
            return Failure{kExitFailure, error};
        }
        if (!createdFolder.empty()) Say("created the folder '" + createdFolder + "'");
        sheet_.emplace(std::move(layout), options_.background);
    }
    return std::nullopt;
}

void Renderer::PrintSummary(const FramesDone& done, double seconds) const {
    if (options_.quiet) return;
    const double rate = seconds > 0.0 ? done.count / seconds : 0.0;
    char timing[64];
    std::snprintf(timing, sizeof timing, " in %.1f s (%.1f frames/s)", seconds, rate);
    std::fprintf(out_, "ffhost: rendered %d frames of %ux%u at %s fps through %s%s\n", done.count,
                 plan_.size.width, plan_.size.height, FormatNumber(plan_.fps).c_str(),
                 plugin_->Info().name.c_str(), timing);
    const int wanted = std::max(plan_.frames, plan_.asked);
    if (done.count < wanted && !done.interrupted) {
        std::fprintf(out_, "  note: the input ended after %d frames; %d were asked\n", done.count, wanted);
    }
    if (output_) std::fprintf(out_, "  output: %s\n", output_->Summary(done.count).c_str());
    if (sheet_ && !done.interrupted) {
        std::fprintf(out_, "  contact sheet: %s (%d frames, %d x %d grid)\n", options_.contactSheet.c_str(),
                     sheet_->Layout().tiles, sheet_->Layout().columns, sheet_->Layout().rows);
    }
}

std::optional<Failure> Renderer::Finish(const FramesDone& done, double startSeconds) {
    std::string error;
    if (output_ && !output_->Finish(done.count, &error)) return Failure{kExitFailure, error};
    // An interrupted render has no even spread of frames to show.
    if (sheet_ && !done.interrupted && !host::SavePng(options_.contactSheet, sheet_->Sheet(), &error))
        return Failure{kExitFailure, error};
    PrintSummary(done, SteadySeconds() - startSeconds);
    if (!done.interrupted) return std::nullopt;
    std::string written =
        std::to_string(done.count) + " of " + std::to_string(plan_.frames) + " frames written";
    if (output_ && done.count > 0) written += " to " + output_->Summary(done.count);
    if (sheet_) written += "; no contact sheet";
    return Failure{kExitInterrupted, "interrupted: " + written};
}

std::optional<Failure> Renderer::Run(const std::string& pluginPath) {
    CatchInterrupt();
    std::optional<Failure> failure = Prepare(pluginPath);
    FramesDone done;
    const double start = SteadySeconds();
    if (!failure) {
        RenderSession session{
            options_, plan_, *instance_, *input_, output_.get(), sheet_ ? &*sheet_ : nullptr, err_};
        failure = RunFrames(session, &done);
    }
    // The plug-in's GL objects go before the context does, whatever happened above.
    std::string releaseError;
    if (instance_ && !instance_->Release(&releaseError) && !failure) {
        failure = Failure{kExitFailure, "releasing the plug-in: " + releaseError};
    }
    if (!failure) failure = Finish(done, start);
    return failure;
}

}  // namespace

host::FrameTiming TimingOfFrame(int frame, double fps, double bpm) {
    host::FrameTiming timing;
    timing.hostTime = fps > 0.0 ? frame / fps : 0.0;
    timing.bpm = static_cast<float>(bpm);
    const double bars = timing.hostTime * bpm / 60.0 / kBeatsPerBar;
    const float phase = static_cast<float>(bars - std::floor(bars));
    timing.barPhase = phase < 1.0f ? phase : 0.0f;  // a value just below 1 can round up to it
    return timing;
}

int RunRender(const Command& command, std::FILE* out, std::FILE* err) {
    Renderer renderer(command.render, command.hostTimeUnit, out, err);
    const std::optional<Failure> failure = renderer.Run(command.plugin);
    if (!failure) return kExitSuccess;
    std::fflush(out);
    std::fprintf(err, "ffhost: %s\n", failure->message.c_str());
    return failure->code;
}

}  // namespace ffhost
