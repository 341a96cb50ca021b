#include "RenderCommand.h"

#include <cmath>
#include <optional>

#include "ContactSheet.h"
#include "Ffmpeg.h"
#include "FrameFiles.h"
#include "GLContext.h"
#include "InputSource.h"
#include "NumberText.h"
#include "OutputSink.h"
#include "ParameterResolver.h"
#include "PngFile.h"
#include "Progress.h"
#include "System.h"

namespace ffhost {
namespace {

constexpr const char* kDemoClockVariable = "FX_DEMO_CLOCK";
constexpr int kBeatsPerBar = 4;

struct RenderPlan {
    FrameSize size;
    int frames = 0;
    double fps = 0.0;
};

// A failed step: the exit code and what to tell the user.
struct Failure {
    int code = kExitFailure;
    std::string message;
};

RenderPlan PlanRender(const RenderOptions& options, const InputSource& input, std::string* note) {
    RenderPlan plan;
    plan.size = options.size.value_or(input.NativeSize());
    plan.fps = options.fps.value_or(input.NativeFps() > 0.0 ? input.NativeFps() : kDefaultFps);
    const int length = input.Length();
    plan.frames = options.frames.value_or(length > 0 ? length : kDemoFrames);
    if (length > 0 && plan.frames > length) {
        *note = "the input has " + std::to_string(length) + " frames; rendering those";
        plan.frames = length;
    }
    return plan;
}

// The plug-in reads the clock switch once, when its first frame runs: set it before loading.
void ChooseClock(bool realtime) {
    if (realtime) {
        UnsetEnvironment(kDemoClockVariable);
    } else {
        SetEnvironment(kDemoClockVariable, "1");
    }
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

std::optional<Failure> RunFrames(RenderSession& session, int* framesDone) {
    host::Picture picture = host::Picture::Blank(session.plan.size.width, session.plan.size.height);
    host::Picture result = host::Picture::Blank(session.plan.size.width, session.plan.size.height);
    const bool terminal = IsTerminal(session.err);
    Progress progress(session.err, ChooseProgressStyle(session.options.quiet, terminal), session.plan.frames,
                      SteadySeconds);
    std::string error;
    *framesDone = 0;
    for (int frame = 0; frame < session.plan.frames; ++frame) {
        const host::FrameTiming timing = TimingOfFrame(frame, session.plan.fps, session.options.bpm);
        if (!session.input.Read(frame, timing.hostTime, &picture, &error)) {
            progress.Finish();
            if (error.empty() && frame > 0) break;  // a video shorter than it said
            return Failure{kExitFailure, error.empty() ? "the input gave no frames" : error};
        }
        if (!session.instance.ProcessFrame(picture, timing, &error) ||
            !session.instance.ReadOutput(&result, &error)) {
            progress.Finish();
            return Failure{kExitFailure, "frame " + std::to_string(frame) + ": " + error};
        }
        if (session.output && !session.output->Write(frame, result, &error)) {
            progress.Finish();
            return Failure{kExitFailure, error};
        }
        if (session.sheet) session.sheet->Offer(frame, result);
        *framesDone = frame + 1;
        progress.Advance(frame + 1);
    }
    progress.Finish();
    return std::nullopt;
}

class Renderer {
public:
    Renderer(const RenderOptions& options, std::FILE* out, std::FILE* err)
        : options_(options), out_(out), err_(err) {}

    std::optional<Failure> Run(const std::string& pluginPath);

private:
    std::optional<Failure> Prepare(const std::string& pluginPath);
    std::optional<Failure> Finish(int framesDone);

    const RenderOptions& options_;
    std::FILE* out_;
    std::FILE* err_;
    std::shared_ptr<host::Plugin> plugin_;
    std::unique_ptr<InputSource> input_;
    RenderPlan plan_;
    std::unique_ptr<host::GLContext> context_;
    std::unique_ptr<host::PluginInstance> instance_;
    std::unique_ptr<OutputSink> output_;
    std::optional<ContactSheet> sheet_;
};

std::optional<Failure> Renderer::Prepare(const std::string& pluginPath) {
    if (auto failure = CheckVideoTools(options_)) return failure;
    ChooseClock(options_.realtime);
    std::string error;
    plugin_ = host::Plugin::Load(pluginPath, &error);
    if (!plugin_) return Failure{kExitFailure, error};
    input_ = OpenInput(options_.input, &error);
    if (!input_) return Failure{kExitFailure, error};
    std::string note;
    plan_ = PlanRender(options_, *input_, &note);
    if (!note.empty() && !options_.quiet) std::fprintf(err_, "ffhost: note: %s\n", note.c_str());

    context_ = host::GLContext::Create(&error);
    if (!context_) return Failure{kExitFailure, "cannot create an OpenGL 4.1 context: " + error};
    host::InstanceSettings settings;
    settings.width = plan_.size.width;
    settings.height = plan_.size.height;
    {
        // Compile messages of the plug-in join ffhost's own messages on standard error.
        const StandardOutputToError keepOutputClean;
        instance_ = host::PluginInstance::Create(plugin_, context_.get(), settings, &error);
    }
    if (!instance_) {
        return Failure{kExitFailure,
                       error + " (the plug-in could not start; its compile messages, if any, are above)"};
    }
    if (auto failure = ApplyParameterOptions(*instance_, options_.params)) return failure;
    if (!input_->Start(plan_.size, &error)) return Failure{kExitFailure, error};
    if (options_.output) {
        output_ = OpenOutput(*options_.output, plan_.size, plan_.fps, options_.background, &error);
        if (!output_) return Failure{kExitFailure, error};
    }
    if (!options_.contactSheet.empty()) {
        SheetLayout layout;
        if (!PlanSheet(plan_.frames, plan_.size.width, plan_.size.height, options_.sheetColumns,
                       options_.sheetTiles, &layout, &error) ||
            !PrepareOutputFile(options_.contactSheet, &error)) {
            return Failure{kExitFailure, error};
        }
        sheet_.emplace(std::move(layout), options_.background);
    }
    return std::nullopt;
}

std::optional<Failure> Renderer::Finish(int framesDone) {
    std::string error;
    if (output_ && !output_->Finish(&error)) return Failure{kExitFailure, error};
    if (sheet_ && !host::SavePng(options_.contactSheet, sheet_->Sheet(), &error))
        return Failure{kExitFailure, error};
    std::fprintf(out_, "ffhost: rendered %d frames of %ux%u at %s fps through %s\n", framesDone,
                 plan_.size.width, plan_.size.height, FormatNumber(plan_.fps).c_str(),
                 plugin_->Info().name.c_str());
    if (output_) std::fprintf(out_, "  output: %s\n", output_->Summary(framesDone).c_str());
    if (sheet_) {
        std::fprintf(out_, "  contact sheet: %s (%d frames, %d x %d grid)\n", options_.contactSheet.c_str(),
                     sheet_->Layout().tiles, sheet_->Layout().columns, sheet_->Layout().rows);
    }
    return std::nullopt;
}

std::optional<Failure> Renderer::Run(const std::string& pluginPath) {
    std::optional<Failure> failure = Prepare(pluginPath);
    int framesDone = 0;
    if (!failure) {
        RenderSession session{
            options_, plan_, *instance_, *input_, output_.get(), sheet_ ? &*sheet_ : nullptr, err_};
        failure = RunFrames(session, &framesDone);
    }
    // The plug-in's GL objects go before the context does, whatever happened above.
    std::string releaseError;
    if (instance_ && !instance_->Release(&releaseError) && !failure) {
        failure = Failure{kExitFailure, "releasing the plug-in: " + releaseError};
    }
    if (!failure) failure = Finish(framesDone);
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
    Renderer renderer(command.render, out, err);
    const std::optional<Failure> failure = renderer.Run(command.plugin);
    if (!failure) return kExitSuccess;
    std::fflush(out);
    std::fprintf(err, "ffhost: %s\n", failure->message.c_str());
    return failure->code;
}

}  // namespace ffhost
