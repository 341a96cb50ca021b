#include "RenderCommand.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "Backdrop.h"
#include "ContactSheet.h"
#include "Ffmpeg.h"
#include "FrameFiles.h"
#include "FrameStep.h"
#include "GLContext.h"
#include "InputHints.h"
#include "InputSource.h"
#include "NumberText.h"
#include "OutputGuard.h"
#include "OutputQueue.h"
#include "OutputSink.h"
#include "ParameterResolver.h"
#include "PngFile.h"
#include "Progress.h"
#include "System.h"
#include "VideoWriter.h"
#include "WholeFile.h"

namespace ffhost {
namespace {

constexpr int kBeatsPerBar = 4;
// What a shell reports for a program ended by Ctrl-C: 128 + SIGINT.
constexpr int kExitInterrupted = 130;
// Aspect ratios closer than this are the same picture shape.
constexpr double kAspectTolerance = 0.01;
// The brightness key is measured on this many frames across a clip, at most this wide: enough to
// see past a fade, few enough to start at once.
constexpr int kMeasuredFrames = 8;
constexpr std::uint32_t kMeasuredWidth = 256;

struct RenderPlan {
    FrameSize size;
    int frames = 0;
    int asked = 0;  // --frames, 0 when not given
    double fps = 0.0;
    std::string retimed;  // how a video's frames were repeated or dropped for --fps; empty when not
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
    // Wall seconds spent in each stage, for the summary.
    double inputSeconds = 0.0, pluginSeconds = 0.0, readBackSeconds = 0.0, outputSeconds = 0.0;
};

// Adds the seconds since the last call (or construction) to a stage's total.
class StageTimer {
public:
    StageTimer() : last_(SteadySeconds()) {}
    void Charge(double* stage) {
        const double now = SteadySeconds();
        *stage += now - last_;
        last_ = now;
    }

private:
    double last_;
};

// A video played at another rate keeps its duration, as ffmpeg's -r does: frames are repeated
// or dropped. Says how, for the start line and the summary.
std::string RetimeVideo(double fps, InputSource* input) {
    const double native = input->NativeFps();
    if (native <= 0.0 || RateText(native) == RateText(fps)) return {};
    const int before = input->Length();
    input->Retime(fps);
    const int after = input->Length();
    std::string text = "the clip's " + FormatNumber(native) + " fps played at " + FormatNumber(fps) +
                       " fps keeps its duration: frames " + (fps > native ? "repeated" : "dropped");
    if (before > 0 && after > 0)
        text += " (" + std::to_string(before) + " become " + std::to_string(after) + ")";
    return text;
}

RenderPlan PlanRender(const RenderOptions& options, InputSource& input, std::vector<std::string>* notes) {
    RenderPlan plan;
    const FrameSize native = input.NativeSize();
    plan.size = options.size.value_or(native);
    plan.fps = options.fps.value_or(input.NativeFps() > 0.0 ? input.NativeFps() : kDefaultFps);
    if (options.input.kind == InputKind::Video) plan.retimed = RetimeVideo(plan.fps, &input);
    if (!plan.retimed.empty()) notes->push_back(plan.retimed);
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
    const bool throughFfmpeg =
        options.input.kind == InputKind::Video || options.input.kind == InputKind::Camera;
    if (throughFfmpeg && (RequireProgram("ffprobe", "video input", &error).empty() ||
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
    InputSource* secondInput;  // a mixer's, else null
    OutputSink* output;
    OutputQueue* queue;  // feeds `output` from its own thread when set
    ContactSheet* sheet;
    std::FILE* err;
    const host::Picture* firstFrame;  // frame 0, read before the run to look at it
};

std::optional<Failure> RunFrames(RenderSession& session, FramesDone* done) {
    FrameStep step(session.plan.size);
    const bool terminal = IsTerminal(session.err);
    Progress progress(session.err, ChooseProgressStyle(session.options.quiet, terminal), session.plan.frames,
                      SteadySeconds, TerminalColumns(session.err));
    std::string error;
    *done = FramesDone{};
    StageTimer timer;
    for (int frame = 0; frame < session.plan.frames; ++frame) {
        if (InterruptRequested()) {
            done->interrupted = true;
            break;
        }
        const host::FrameTiming timing = TimingOfFrame(frame, session.plan.fps, session.options.bpm);
        const FrameOutcome outcome = step.Draw(session.input, session.secondInput, session.instance, frame,
                                               timing, &error, frame == 0 ? session.firstFrame : nullptr);
        if (outcome != FrameOutcome::Drawn) {
            progress.Finish();
            if (outcome == FrameOutcome::InputEnded && frame > 0) break;  // a video shorter than it said
            return Failure{kExitFailure, error.empty() ? "the input gave no frames" : error};
        }
        if (session.options.background.kind == Background::Kind::Input) step.LayerOverInput();
        const bool written =
            !session.output || (session.queue ? session.queue->Write(frame, step.Result(), &error)
                                              : session.output->Write(frame, step.Result(), &error));
        if (!written) {
            progress.Finish();
            return Failure{kExitFailure, error};
        }
        if (session.sheet) session.sheet->Offer(frame, step.Result());
        done->count = frame + 1;
        progress.Advance(frame + 1);
        timer.Charge(&done->outputSeconds);
    }
    done->inputSeconds = step.Stages().input;
    done->pluginSeconds = step.Stages().plugin;
    done->readBackSeconds = step.Stages().readBack;
    done->outputSeconds -= done->inputSeconds + done->pluginSeconds + done->readBackSeconds;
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
    std::optional<Failure> OpenMixerInput();
    std::optional<Failure> CheckEncoder() const;
    std::string MeasureLumaKey();
    void DescribeInputs();
    void RemoveCreatedFolders();
    void CleanUpAfterFailure(Failure* failure);
    std::optional<Failure> Finish(const FramesDone& done, double startSeconds);
    // `finishSeconds`: closing the outputs after the last frame (the encoder finishing the file).
    void PrintSummary(const FramesDone& done, double seconds, double finishSeconds) const;
    // A line on the standard error stream, unless the user asked for quiet.
    void Say(const std::string& text) const;

    const RenderOptions& options_;
    host::HostTimeUnit hostTimeUnit_;
    std::FILE* out_;
    std::FILE* err_;
    std::shared_ptr<host::LoadedPlugin> plugin_;
    std::unique_ptr<InputSource> input_;
    std::unique_ptr<InputSource> secondInput_;
    RenderPlan plan_;
    std::vector<std::string> createdFolders_;
    std::string outputFolder_;  // the folder made for the output, if any
    std::string keptFolder_;    // a made folder that keeps whole frames of a failed render
    bool outputDone_ = false;   // the output was finished and is in place
    std::unique_ptr<host::GLContext> context_;
    std::unique_ptr<host::PluginInstance> instance_;
    std::unique_ptr<OutputSink> output_;
    std::unique_ptr<OutputQueue> queue_;  // feeds output_; goes first
    std::optional<ContactSheet> sheet_;
    std::optional<host::Picture> firstFrame_;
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
    host::LoadedPlugin::QuietLog(options_.quiet);
    plugin_ = host::LoadedPlugin::Load(pluginPath, &error);
    if (!plugin_) return Failure{kExitFailure, error};
    input_ = OpenInput(options_.input, &error, options_.part);
    if (!input_) return Failure{kExitFailure, error};
    std::vector<std::string> notes;
    plan_ = PlanRender(options_, *input_, &notes);
    if (auto failure = CheckEncoder()) return failure;

    context_ = host::GLContext::Create(&error);
    if (!context_) return Failure{kExitFailure, "cannot create an OpenGL 4.1 context: " + error};
    instance_ = StartInstance(plugin_, context_.get(), plan_.size, hostTimeUnit_, &error);
    if (!instance_) return Failure{kExitFailure, error};
    if (auto failure = ApplyParameterOptions(*instance_, options_.params)) return failure;
    if (auto failure = OpenMixerInput()) return failure;
    DescribeInputs();
    if (!input_->Start(plan_.size, &error) || (secondInput_ && !secondInput_->Start(plan_.size, &error)))
        return Failure{kExitFailure, error};
    if (instance_->InputCount() > 0 && !input_->HasAlpha()) {
        // The first frame is looked at for the brightness key, then rendered as frame 0.
        firstFrame_ = host::Picture::Blank(plan_.size.width, plan_.size.height);
        const host::FrameTiming timing = TimingOfFrame(0, plan_.fps, options_.bpm);
        if (!input_->Read(0, timing.hostTime, &*firstFrame_, &error))
            return Failure{kExitFailure, error.empty() ? "the input gave no frames" : error};
        const std::string hint = MeasureLumaKey();
        if (!hint.empty()) notes.push_back(hint);
    }
    const std::string background = BackgroundHint(options_, input_->HasAlpha());
    if (!background.empty()) notes.push_back(background);
    for (const std::string& note : notes) Say("note: " + note);
    return OpenOutputs();
}

// Encoder options ffmpeg refuses end the render before any output is opened or replaced.
std::optional<Failure> Renderer::CheckEncoder() const {
    if (!options_.output || options_.output->kind != OutputKind::Video) return std::nullopt;
    const VideoJob job{options_.output->path, plan_.size, plan_.fps, false, options_.encoding, {}};
    std::string error;
    if (CheckVideoEncoding(job, options_.background, &error)) return std::nullopt;
    return Failure{kExitUsage, error};
}

// The brightness key is judged on frames across the clip: a clip that fades in from black is
// all black at its first frame. Other inputs are judged on their first frame.
std::string Renderer::MeasureLumaKey() {
    if (!OffersLumaKey(*instance_)) return {};
    const std::uint32_t width = std::min(plan_.size.width, kMeasuredWidth);
    const std::uint32_t height = std::max(
        1u, static_cast<std::uint32_t>(std::lround(double(plan_.size.height) * width / plan_.size.width)));
    std::vector<host::Picture> frames = input_->FramesAcross(kMeasuredFrames, {width, height});
    if (frames.empty()) return LumaKeyHint(*instance_, {*firstFrame_}, "the first frame");
    return LumaKeyHint(*instance_, frames, std::to_string(frames.size()) + " frames across the clip");
}

// A mixer takes two inputs: the second from --input2, or the demo.
std::optional<Failure> Renderer::OpenMixerInput() {
    if (instance_->InputCount() < 2) return std::nullopt;
    std::string error;
    secondInput_ = OpenSecondInput(options_.secondInput, &error);
    if (!secondInput_) return Failure{kExitFailure, "the second input: " + error};
    return std::nullopt;
}

void Renderer::DescribeInputs() {
    const std::uint32_t count = instance_->InputCount();
    if (count == 0) {
        Say("input: none (the plug-in is a source" +
            std::string(options_.input.kind == InputKind::Demo ? ")"
                                                               : "; --input only sets size and length)"));
        return;
    }
    Say(std::string(count > 1 ? "input 1: " : "input: ") +
        DescribeInput(options_.input, *input_, options_.part));
    if (!secondInput_) return;
    Say("input 2: " + DescribeInput(options_.secondInput.value_or(InputSpec{}), *secondInput_) +
        (options_.secondInput ? "" : " (the default; --input2 gives another)"));
}

// A render that failed leaves no folder it made behind, nor the frames in it, but the one that
// keeps whole frames of a render that ran out of room.
void Renderer::RemoveCreatedFolders() {
    for (const std::string& folder : createdFolders_) {
        if (folder == keptFolder_) continue;
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::u8path(folder), ignored);
        Say("removed the folder '" + folder + "' made for this render");
    }
    createdFolders_.clear();
}

std::optional<Failure> Renderer::OpenOutputs() {
    std::string error, createdFolder;
    const std::vector<std::string> replaced = ExistingOutputs(options_);
    if (!replaced.empty() && options_.overwrite == Overwrite::Replace)
        Say("-y: " + DescribeReplaced(options_, replaced, plan_.frames));
    if (options_.output) {
        OutputSettings settings{plan_.size, plan_.fps, options_.background, options_.encoding, {}};
        if (!input_->AudioCodec().empty())
            settings.audio = {options_.input.path, input_->AudioCodec(), options_.part};
        output_ = OpenOutput(*options_.output, settings, &createdFolder, &error);
        if (!createdFolder.empty()) {
            Say("created the folder '" + createdFolder + "'");
            createdFolders_.push_back(createdFolder);
            outputFolder_ = createdFolder;
        }
        if (!output_) return Failure{kExitFailure, error};
        // Encoding on a thread of its own (ffmpeg's pipe, or a PNG per frame) overlaps the plug-in
        // drawing the next frame; the last frame alone is only kept until the end.
        if (options_.output->kind != OutputKind::PngFile)
            queue_ = std::make_unique<OutputQueue>(output_.get(), plan_.size);
    }
    if (!options_.contactSheet.empty()) {
        createdFolder.clear();
        SheetLayout layout;
        if (!PlanSheet(plan_.frames, plan_.size.width, plan_.size.height, options_.sheetColumns,
                       options_.sheetTiles, &layout, &error) ||
            !PrepareOutputFile(options_.contactSheet, &createdFolder, &error)) {
            return Failure{kExitFailure, error};
        }
        if (!createdFolder.empty()) {
            Say("created the folder '" + createdFolder + "'");
            createdFolders_.push_back(createdFolder);
        }
        sheet_.emplace(std::move(layout), options_.background);
    }
    return std::nullopt;
}

void Renderer::PrintSummary(const FramesDone& done, double seconds, double finishSeconds) const {
    if (options_.quiet) return;
    const double rate = seconds > 0.0 ? done.count / seconds : 0.0;
    char timing[64];
    std::snprintf(timing, sizeof timing, " in %.1f s (%.1f frames/s)", seconds, rate);
    std::fprintf(out_, "ffhost: rendered %d frames of %ux%u at %s fps through %s%s\n", done.count,
                 plan_.size.width, plan_.size.height, FormatNumber(plan_.fps).c_str(),
                 plugin_->Info().name.c_str(), timing);
    if (!plan_.retimed.empty()) std::fprintf(out_, "  note: %s\n", plan_.retimed.c_str());
    const int wanted = std::max(plan_.frames, plan_.asked);
    if (done.count < wanted && !done.interrupted) {
        std::fprintf(out_, "  note: the input ended after %d frames; %d were asked\n", done.count, wanted);
    }
    if (output_) std::fprintf(out_, "  output: %s\n", output_->Summary(done.count).c_str());
    const std::string decoder = input_->DecoderNote();
    if (!decoder.empty()) std::fprintf(out_, "  note: %s\n", decoder.c_str());
    if (done.count > 0) {
        char beside[64] = "";
        if (queue_)
            std::snprintf(beside, sizeof beside, " (writing %.1f s beside the plug-in)",
                          queue_->BusySeconds());
        std::fprintf(
            out_,
            "  stages: input %.1f s, plug-in %.1f s, read-back %.1f s, output %.1f s%s, finishing %.1f s\n",
            done.inputSeconds, done.pluginSeconds, done.readBackSeconds, done.outputSeconds, beside,
            finishSeconds);
    }
    if (sheet_ && !done.interrupted) {
        std::fprintf(out_, "  contact sheet: %s (%d frames, %d x %d grid)\n", options_.contactSheet.c_str(),
                     sheet_->Layout().tiles, sheet_->Layout().columns, sheet_->Layout().rows);
    }
}

std::optional<Failure> Renderer::Finish(const FramesDone& done, double startSeconds) {
    std::string error;
    const double finishStart = SteadySeconds();
    if (queue_ && !queue_->Drain(&error)) return Failure{kExitFailure, error};
    // The sheet is written before the output takes its place and renamed after it, so that a
    // failure of either leaves both outputs as they were. An interrupted render has no even
    // spread of frames to show.
    host::PendingFile sheet;
    std::vector<std::uint8_t> png;
    if (sheet_ && !done.interrupted &&
        !(host::EncodePng(sheet_->Sheet(), &png, &error) &&
          sheet.Write(options_.contactSheet, png.data(), png.size(), &error)))
        return Failure{kExitFailure, error};
    if (output_ && !output_->Finish(done.count, &error)) return Failure{kExitFailure, error};
    outputDone_ = true;
    if (sheet_ && !done.interrupted && !sheet.Commit(&error)) return Failure{kExitFailure, error};
    PrintSummary(done, SteadySeconds() - startSeconds, SteadySeconds() - finishStart);
    if (!done.interrupted) return std::nullopt;
    std::string written =
        std::to_string(done.count) + " of " + std::to_string(plan_.frames) + " frames written";
    if (output_ && done.count > 0) written += " to " + output_->Summary(done.count);
    if (sheet_) written += "; no contact sheet";
    return Failure{kExitInterrupted, "interrupted: " + written};
}

// A render that failed says what of its output is left: frames written whole before a write
// failed stay; otherwise the folders made for the render go, with what is in them.
void Renderer::CleanUpAfterFailure(Failure* failure) {
    queue_.reset();
    if (output_ && !outputDone_) {
        if (output_->FramesStay()) keptFolder_ = outputFolder_;
        // Frames in a folder made for them go with the folder, which says so itself.
        if (output_->FramesStay() || outputFolder_.empty())
            failure->message += "\n  output: " + output_->AfterFailure();
    }
    output_.reset();
    RemoveCreatedFolders();
}

std::optional<Failure> Renderer::Run(const std::string& pluginPath) {
    CatchInterrupt();
    std::optional<Failure> failure = Prepare(pluginPath);
    FramesDone done;
    const double start = SteadySeconds();
    if (!failure) {
        RenderSession session{options_,
                              plan_,
                              *instance_,
                              *input_,
                              secondInput_.get(),
                              output_.get(),
                              queue_.get(),
                              sheet_ ? &*sheet_ : nullptr,
                              err_,
                              firstFrame_ ? &*firstFrame_ : nullptr};
        failure = RunFrames(session, &done);
    }
    // The plug-in's GL objects go before the context does, whatever happened above.
    std::string releaseError;
    if (instance_ && !instance_->Release(&releaseError) && !failure) {
        failure = Failure{kExitFailure, "releasing the plug-in: " + releaseError};
    }
    if (!failure) failure = Finish(done, start);
    if (failure && failure->code != kExitInterrupted) CleanUpAfterFailure(&*failure);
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
