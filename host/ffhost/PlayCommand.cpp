// The play loop: frames through the shared FrameStep into the window, keys, script, reloads.
#include "PlayCommand.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "Ffmpeg.h"
#include "FrameStep.h"
#include "NumberText.h"
#include "OutputCapture.h"
#include "OutputSink.h"
#include "ParameterPanel.h"
#include "ParameterResolver.h"
#include "PlayScript.h"
#include "PlayWindow.h"
#include "PluginWatcher.h"
#include "PngFile.h"
#include "Progress.h"
#include "RenderCommand.h"
#include "SectionClock.h"

namespace ffhost {
namespace {

// A rebuilt library counts as finished once it has not changed for this long.
constexpr double kSettleSeconds = 0.3;
// How often the title's frame rate is worked out.
constexpr double kRateWindowSeconds = 0.5;
// How long the window says that frames are being dropped after the last drop.
constexpr double kDropNoticeSeconds = 1.0;

// Carries an exit code and a message from Run back to RunPlay, which prints the message and
// returns the code; the code is kExitFailure unless set, and kExitUsage marks mistakes in the
// arguments or the script.
struct Failure {
    int code = kExitFailure;
    std::string message;
};

// The plug-in as loaded from one build: the library and the instance drawing.
struct LiveBuild {
    std::shared_ptr<host::LoadedPlugin> plugin;
    // Released through Release while the headless context is current, before the build is dropped,
    // as Reload and the destructor both do.
    std::unique_ptr<host::PluginInstance> instance;
};

// Picks the first name not on disk: stem plus extension, then stem-2, stem-3 and so on; with
// ffhost-play.mp4 present this gives ffhost-play-2.mp4. The error_code overload of exists returns
// false on an error, so a name that cannot be checked counts as free.
std::string FreeName(const std::string& stem, const std::string& extension) {
    std::error_code ignored;
    std::string name = stem + extension;
    for (int n = 2; std::filesystem::exists(name, ignored); ++n)
        name = stem + "-" + std::to_string(n) + extension;
    return name;
}

// Pads to five digits so saved names sort by frame: 42 gives "00042"; larger numbers just widen,
// and the 16-byte buffer holds any int.
std::string FrameNumber(int frame) {
    char text[16];
    std::snprintf(text, sizeof text, "%05d", frame);
    return text;
}

// Holds one play session: Run calls Prepare once, then loops, and each pass waits for the frame's
// time, may reload the library, draws through step_, uploads the picture, handles keys and the
// script, builds the overlay and panel, and presents. The headless context belongs to the plug-in
// and the window has its own, so code that calls GL on the plug-in's side first goes through
// MakeHeadlessCurrent.
class Player {
public:
    // options_ and play_ are references into `command`, so the Command must outlive the Player.
    Player(const Command& command, std::FILE* out, std::FILE* err)
        : options_(command.render),
          play_(command.play),
          pluginPath_(command.plugin),
          out_(out),
          err_(err),
          watcher_(command.plugin, kSettleSeconds) {}
    ~Player();

    // Returns nothing when the window is closed or a quit key or action ends the loop, and a
    // Failure when setup, the script or a screenshot fails.
    std::optional<Failure> Run();

private:
    // Sets everything up in an order the later steps depend on; see its definition.
    std::optional<Failure> Prepare();
    // Loads the library as it is now on disk and starts an instance; compile messages land in
    // `error` too, so the window can show them.
    bool StartBuild(LiveBuild* build, std::string* error);
    // Starts the rebuilt library next to the running one and switches only if it starts, so a
    // broken rebuild leaves the last good build drawing.
    void Reload();
    // Every parameter a script sets names one of the plug-in's, with a value it takes: a mistake
    // on any line is a usage error before the window opens.
    std::optional<Failure> CheckScriptParameters() const;
    // Copies values by internal name from the old instance into the new one.
    void CarryParameters(const host::PluginInstance& from, host::PluginInstance& to);
    // Opens the inputs again, as at frame `origin`; a mixer's second too.
    bool RestartInput(int origin, std::string* error);
    // Reads build_.instance, so it must not run before a build has started.
    bool StartSecondInput(std::string* error);
    void DrawFrame();
    void HandleKeys();
    void Apply(PlayKey key);
    std::optional<Failure> RunScript(bool* screenshot, std::string* screenshotPath);
    void DrawPanel();
    void DrawOverlay();
    void Save(const std::string& path);
    void ToggleRecording();
    void ToggleSections();
    void Report(const std::string& message);
    // The plug-in's context, for GL calls of ffhost's own; the window draws in its own.
    bool MakeHeadlessCurrent();
    void UpdateTitle(double now);
    // Frames are dropped to keep the input's time only while it plays on: not paused, not held
    // by a script, not recording (a recording keeps every frame), and not with --every-frame.
    bool MayDropFrames() const;
    // When the frame after this one is due. A frame whose time has passed by a whole period is
    // skipped when frames may be dropped; otherwise a late frame pushes the later ones back.
    double NextDue(double due, double now, double period);
    // ", N frames dropped to keep the input's time", or nothing when none was.
    std::string DroppedText() const;

    // Both references point into the Command given to the constructor.
    const RenderOptions& options_;
    const PlayOptions& play_;
    std::string pluginPath_;
    std::FILE* out_;
    std::FILE* err_;
    PluginWatcher watcher_;
    FrameSize size_;
    // Replaced in Prepare by --fps or the input's own rate; the frame period and every frame's
    // time come from it.
    double fps_ = kDefaultFps;
    std::unique_ptr<InputSource> input_;
    std::unique_ptr<InputSource> secondInput_;  // a mixer's, else null
    // The frame number at which the current input was last started; DrawFrame asks the input for
    // frame next_ minus this.
    int inputOrigin_ = 0;
    std::unique_ptr<host::GLContext> context_;
    LiveBuild build_;
    std::unique_ptr<PlayWindow> window_;
    // Empty until Prepare knows the frame size it is built with.
    std::optional<FrameStep> step_;
    ParameterPanel panel_;
    SectionClock sections_;
    bool sectionsOn_ = false;
    std::vector<ScriptAction> script_;
    // Index into script_, which is sorted by tick; actions before it have already run.
    std::size_t nextAction_ = 0;
    // Counts RunScript calls that were not held by a wait, so a tick is a shown window frame, not
    // a value of next_.
    int scriptTick_ = 0;
    // The steady time at which a wait-reload began; set only while that wait holds the script and
    // the frame.
    std::optional<double> waitingSince_;
    // Counts every Reload call, failed or not, so a script's wait ends on a failed rebuild too.
    int reloadAttempts_ = 0;
    int reloadsSeen_ = 0;  // reload attempts a script's wait-reload has already taken
    // -1 until the first frame is drawn; the keys, saves and overlay all work from it.
    int drawn_ = -1;
    // The frame DrawFrame draws next; pausing, keys, scripts and dropped frames all move it.
    int next_ = 0;
    bool paused_ = false;
    bool quit_ = false;
    // Last message from Report or the panel, shown in the panel unless a build error is shown
    // instead.
    std::string status_;
    // Set while the latest rebuild has failed, cleared by the next good reload.
    std::string buildError_;
    std::unique_ptr<OutputSink> recording_;
    std::string recordingPath_;
    // Frames written to the current recording; each one's index is passed to Write, and Finish
    // gets the total.
    int recorded_ = 0;
    int framesShown_ = 0;
    int dropped_ = 0;
    // Far in the past, so the drop notice is not shown before the first drop.
    double lastDropAt_ = -1.0e9;
    double windowSeconds_ = 0.0;  // showing frames: the panel, the picture's upload, the swap
    int rateFrames_ = 0;
    // Start of the current measuring window for rate_, which UpdateTitle recomputes about every
    // half second.
    double rateSince_ = 0.0;
    double rate_ = 0.0;
};

// Finishes a recording so its file is closed, then makes the headless context current, because the
// section timer and the instance hold GL state of the plug-in's context; when no context can be
// made current it returns without releasing them.
Player::~Player() {
    std::string ignored;
    if (recording_) recording_->Finish(recorded_, &ignored);
    // The plug-in's GL objects go before its context does.
    if (!MakeHeadlessCurrent()) return;
    if (sectionsOn_) sections_.Detach();
    if (build_.instance) build_.instance->Release(&ignored);
}

// Releases the window's context first, since one thread holds one context at a time; false when
// there is no headless context or it cannot be made current.
bool Player::MakeHeadlessCurrent() {
    if (window_) window_->ReleaseCurrent();
    return context_ && context_->MakeCurrent();
}

// The message also becomes the panel's status line; it goes to err_ unless --quiet.
void Player::Report(const std::string& message) {
    status_ = message;
    if (!options_.quiet) std::fprintf(err_, "ffhost: %s\n", message.c_str());
}

// Loads from the path that watcher_.Snapshot hands back rather than from pluginPath_ itself.
// OutputCapture collects what the library prints while it loads and starts, and those messages are
// added to `error` only on failure. On failure `build->plugin` may be set with no instance.
bool Player::StartBuild(LiveBuild* build, std::string* error) {
    std::string copy;
    if (!watcher_.Snapshot(&copy, error)) return false;
    OutputCapture capture;
    build->plugin = host::LoadedPlugin::Load(copy, error);
    if (build->plugin)
        build->instance =
            StartInstance(build->plugin, context_.get(), size_, host::HostTimeUnit::Milliseconds, error);
    const std::string& messages = capture.Finish();
    if (build->instance) return true;
    if (!messages.empty()) *error += "\n" + messages;
    return false;
}

// Sets the origin before opening, so even a failed restart moves it; the second input is dropped
// and reopened through StartSecondInput.
bool Player::RestartInput(int origin, std::string* error) {
    inputOrigin_ = origin;
    input_ = OpenInput(options_.input, error);
    return input_ && input_->Start(size_, error) && StartSecondInput(error);
}

bool Player::StartSecondInput(std::string* error) {
    // Reset first, so a plug-in with fewer than two inputs ends up with null here, which DrawFrame
    // passes on as no second input.
    secondInput_.reset();
    if (build_.instance->InputCount() < 2) return true;
    secondInput_ = OpenSecondInput(options_.secondInput, error);
    return secondInput_ && secondInput_->Start(size_, error);
}

// The order matters: the script is read first so that its mistakes are usage errors before
// anything opens; the input is opened to learn its native size and rate; the context comes before
// the build and the build before the second input, which needs InputCount; and parameters are
// checked before the window opens.
std::optional<Failure> Player::Prepare() {
    std::string error;
    if (!play_.script.empty() && !LoadPlayScript(play_.script, &script_, &error))
        return Failure{kExitUsage, error};
    ChooseClock(options_.realtime);
    input_ = OpenInput(options_.input, &error);
    if (!input_) return Failure{kExitFailure, error};
    // --size when given, else the input's own size.
    size_ = options_.size.value_or(input_->NativeSize());
    // --fps when given, else the input's rate; an input reporting 0 falls back to kDefaultFps.
    fps_ = options_.fps.value_or(input_->NativeFps() > 0.0 ? input_->NativeFps() : kDefaultFps);
    if (!input_->Start(size_, &error)) return Failure{kExitFailure, error};
    context_ = host::GLContext::Create(&error);
    if (!context_) return Failure{kExitFailure, "cannot create an OpenGL 4.1 context: " + error};
    if (!StartBuild(&build_, &error)) return Failure{kExitFailure, error};
    if (!StartSecondInput(&error)) return Failure{kExitFailure, "the second input: " + error};
    bool usage = false;
    if (!ApplyParameters(*build_.instance, options_.params, &usage, &error))
        return Failure{usage ? kExitUsage : kExitFailure, error};
    // Script parameters are checked against this first build only; after a reload, RunScript meets
    // any mismatch when the line runs.
    if (auto failure = CheckScriptParameters()) return failure;
    window_ = PlayWindow::Open("ffhost play", size_, options_.background, context_.get(), &error);
    if (!window_) return Failure{kExitFailure, error};
    step_.emplace(size_);
    if (!options_.quiet) {
        std::fprintf(err_, "ffhost: playing %s at %ux%u, %s fps; input: %s\n",
                     build_.plugin->Info().name.c_str(), size_.width, size_.height,
                     FormatNumber(fps_).c_str(), DescribeInput(options_.input, *input_).c_str());
    }
    return std::nullopt;
}

// Resolves each param line against the parameter list without applying it, stopping at the first
// one that fails.
std::optional<Failure> Player::CheckScriptParameters() const {
    for (const ScriptAction& action : script_) {
        if (action.kind != ScriptAction::Kind::Param) continue;
        ParameterSetting setting;
        std::string error;
        if (!ResolveParameter(build_.instance->Parameters(), action.text, &setting, &error))
            return Failure{kExitUsage, "script line " + std::to_string(action.line) + ": " + error};
    }
    return std::nullopt;
}

// Looks each old parameter up by internalName in the new library and skips one that is gone or has
// changed between text and number. Read and write errors are ignored, so one bad parameter does
// not stop the others from carrying over.
void Player::CarryParameters(const host::PluginInstance& from, host::PluginInstance& to) {
    std::string error;
    for (const host::ParameterDescription& old : from.Parameters()) {
        const host::ParameterDescription* match = to.Owner().FindParameter(old.internalName);
        if (!match || match->IsText() != old.IsText()) continue;
        if (old.IsText()) {
            std::string text;
            if (from.GetParameterText(old.index, &text, &error))
                to.SetParameterText(match->index, text, &error);
        } else {
            float value = 0.0f;
            if (from.GetParameter(old.index, &value, &error)) to.SetParameter(match->index, value, &error);
        }
    }
}

void Player::Reload() {
    ++reloadAttempts_;
    LiveBuild fresh;
    std::string error;
    // A failed start may still have left an instance behind, and it is released here; the old
    // build keeps drawing.
    if (!StartBuild(&fresh, &error)) {
        if (fresh.instance) fresh.instance->Release(&error);
        buildError_ = "the rebuilt plug-in did not start; still running the last good build:\n" + error;
        Report("reload failed: " + error);
        return;
    }
    // Values are copied while both instances are alive, before the old one is released.
    CarryParameters(*build_.instance, *fresh.instance);
    // Section timing is switched off across a reload and stays off until toggled again.
    if (sectionsOn_) ToggleSections();
    build_.instance->Release(&error);
    // True when the new build's need for a second input differs from what is open: an old
    // one-input build (secondInput_ null) replaced by a two-input build gives false != true, so
    // the second input is opened.
    const bool inputsChanged = (fresh.instance->InputCount() < 2) != (secondInput_ == nullptr);
    // The old plugin's shared pointer is dropped here, after its instance was released.
    build_ = std::move(fresh);
    if (inputsChanged && !StartSecondInput(&error)) Report("the second input: " + error);
    buildError_.clear();
    Report("reloaded " + pluginPath_ + " at frame " + std::to_string(next_));
}

// Frame timing uses the frame number counted from the start of play, while the input is asked for
// the frame counted from its origin.
void Player::DrawFrame() {
    const int frame = next_;
    const host::FrameTiming timing = TimingOfFrame(frame, fps_, options_.bpm);
    if (sectionsOn_) sections_.StartFrame();
    std::string error;
    FrameOutcome outcome =
        step_->Draw(*input_, secondInput_.get(), *build_.instance, frame - inputOrigin_, timing, &error);
    // For a 100-frame clip started at origin 0, frame 100 ends the input: it is restarted with
    // origin 100 and asked for its frame 0. When the input ends right at its origin no retry is
    // made, so an empty input is not reopened over and over.
    if (outcome == FrameOutcome::InputEnded && frame > inputOrigin_) {
        // A clip or sequence loops: its first frame follows its last.
        if (RestartInput(frame, &error))
            outcome = step_->Draw(*input_, secondInput_.get(), *build_.instance, 0, timing, &error);
    }
    if (outcome == FrameOutcome::Drawn && options_.background.kind == Background::Kind::Input)
        step_->LayerOverInput();
    if (outcome != FrameOutcome::Drawn) {
        // Reported only when the text differs from the current status, so a lasting failure is not
        // printed on every frame.
        if (error != status_) Report(error.empty() ? "the input gave no frames" : error);
    }
    drawn_ = frame;
    // While paused next_ stays on this frame, so the same frame is drawn again on each pass.
    next_ = paused_ ? frame : frame + 1;
    // Every drawn frame is written, including repeats of a paused frame; a failed write reports
    // and stops the recording.
    if (recording_) {
        if (recording_->Write(recorded_, step_->Result(), &error)) {
            ++recorded_;
        } else {
            Report(error);
            recording_.reset();
        }
    }
}

// Moves relative to drawn_, the frame on screen: resuming from frame 10 goes on to 11, and
// stepping back from frame 0 stays on 0 because of the clamp.
void Player::Apply(PlayKey key) {
    switch (key) {
        case PlayKey::Pause:
            paused_ = !paused_;
            next_ = paused_ ? drawn_ : drawn_ + 1;
            break;
        case PlayKey::StepBack:
            paused_ = true;
            next_ = std::max(0, drawn_ - 1);
            break;
        case PlayKey::StepOn:
            paused_ = true;
            next_ = drawn_ + 1;
            break;
        case PlayKey::Restart: {
            next_ = 0;
            std::string error;
            if (!RestartInput(0, &error)) Report(error);
            break;
        }
        // Frame 42 is saved as ffhost-play-00042.png, or with -2 and up added when that name is
        // taken.
        case PlayKey::Save: Save(FreeName("ffhost-play-" + FrameNumber(drawn_), ".png")); break;
        case PlayKey::Fullscreen: window_->ToggleFullscreen(); break;
        case PlayKey::Sections: ToggleSections(); break;
        case PlayKey::Record: ToggleRecording(); break;
        case PlayKey::Quit: quit_ = true; break;
    }
}

// Each bound key pressed since the last Present fires once, in table order, so several actions can
// run in one frame.
void Player::HandleKeys() {
    struct Binding {
        int key;
        PlayKey action;
    };
    static const Binding kBindings[] = {
        {GLFW_KEY_SPACE, PlayKey::Pause},  {GLFW_KEY_LEFT, PlayKey::StepBack},
        {GLFW_KEY_RIGHT, PlayKey::StepOn}, {GLFW_KEY_R, PlayKey::Restart},
        {GLFW_KEY_S, PlayKey::Save},       {GLFW_KEY_F, PlayKey::Fullscreen},
        {GLFW_KEY_T, PlayKey::Sections},   {GLFW_KEY_V, PlayKey::Record},
        {GLFW_KEY_Q, PlayKey::Quit},       {GLFW_KEY_ESCAPE, PlayKey::Quit},
    };
    for (const Binding& binding : kBindings) {
        // KeyPressed returns false while an ImGui text field takes typing, so typing in the panel
        // does not trigger these keys.
        if (window_->KeyPressed(binding.key)) Apply(binding.action);
    }
}

// Saves step_->Result(), the plug-in's picture at its own size, not the window with its panel and
// overlay.
void Player::Save(const std::string& path) {
    std::string error;
    if (host::SavePng(path, step_->Result(), &error)) {
        Report("saved frame " + std::to_string(drawn_) + " as " + path);
    } else {
        Report(error);
    }
}

// A second toggle finishes and closes the file. Starting needs ffmpeg: an empty result from
// RequireProgram means it was not found. The recording uses the play size and rate, and recorded_
// restarts from 0.
void Player::ToggleRecording() {
    std::string error;
    if (recording_) {
        const bool finished = recording_->Finish(recorded_, &error);
        Report(finished ? "recorded " + recording_->Summary(recorded_) : error);
        recording_.reset();
        return;
    }
    if (RequireProgram("ffmpeg", "recording", &error).empty()) {
        Report(error);
        return;
    }
    recordingPath_ = FreeName("ffhost-play", ".mp4");
    std::string createdFolder;
    const OutputSettings settings{size_, fps_, options_.background, {}, {}};
    recording_ = OpenOutput(OutputSpec{OutputKind::Video, recordingPath_}, settings, &createdFolder, &error);
    recorded_ = 0;
    Report(recording_ ? "recording to " + recordingPath_ : error);
}

void Player::ToggleSections() {
    // The section timer attaches to the plug-in's GL, so the headless context must be current.
    if (!MakeHeadlessCurrent()) return;
    if (sectionsOn_) {
        sections_.Detach();
        sectionsOn_ = false;
    } else {
        sectionsOn_ = sections_.Attach();
        if (!sectionsOn_) Report("the plug-in's GL has no debug output: no section times");
    }
}

// The script advances by ticks that count shown window frames. It runs after the frame is drawn
// and before it is presented, so save writes the frame just drawn and a key takes effect from the
// next frame. A wait-reload stops the tick and holds the picture until reloadAttempts_ moves past
// reloadsSeen_ or the wait's seconds pass.
std::optional<Failure> Player::RunScript(bool* screenshot, std::string* screenshotPath) {
    using Kind = ScriptAction::Kind;
    if (waitingSince_) {
        const ScriptAction& wait = script_[nextAction_];
        if (reloadAttempts_ == reloadsSeen_) {
            if (SteadySeconds() - *waitingSince_ <= wait.seconds) {
                next_ = drawn_;  // hold the frame until the new build is in
                return std::nullopt;
            }
            return Failure{kExitFailure, "script line " + std::to_string(wait.line) + ": no reload within " +
                                             FormatNumber(wait.seconds) + " s"};
        }
        // Catches up with the attempt that ended the wait and steps past the wait action, so the
        // actions after it run in this same call.
        reloadsSeen_ = reloadAttempts_;
        waitingSince_.reset();
        ++nextAction_;
    }
    // Every action whose tick has been reached runs now, in file order; a line for tick 30 runs on
    // the 31st counted call.
    for (; nextAction_ < script_.size() && script_[nextAction_].tick <= scriptTick_; ++nextAction_) {
        const ScriptAction& action = script_[nextAction_];
        std::string error;
        bool usage = false;
        switch (action.kind) {
            case Kind::Param:
                if (!ApplyParameters(*build_.instance, {action.text}, &usage, &error))
                    return Failure{usage ? kExitUsage : kExitFailure,
                                   "script line " + std::to_string(action.line) + ": " + error};
                break;
            case Kind::Key: Apply(action.key); break;
            case Kind::Save:
                if (!host::SavePng(action.text, step_->Result(), &error)) return Failure{kExitFailure, error};
                break;
            case Kind::Screenshot:
                *screenshot = true;
                *screenshotPath = action.text;
                break;
            case Kind::WaitReload:
                // Returns before scriptTick_ is increased, so ticks do not move while waiting.
                waitingSince_ = SteadySeconds();
                next_ = drawn_;
                return std::nullopt;
            case Kind::Quit: quit_ = true; break;
        }
    }
    ++scriptTick_;
    return std::nullopt;
}

void Player::DrawOverlay() {
    ImGui::SetNextWindowPos(ImVec2(8, 8));
    ImGui::SetNextWindowBgAlpha(0.55f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("overlay", nullptr, flags)) {
        // The time shown is drawn_ divided by the frame rate: frame 90 at 30 fps shows 3.00 s.
        ImGui::Text("%.1f fps  frame %d  %.2f s%s", rate_, drawn_, drawn_ / fps_, paused_ ? "  paused" : "");
        if (recording_) ImGui::TextColored(ImVec4(1, 0.3f, 0.3f, 1), "recording %s", recordingPath_.c_str());
        // The drop notice lasts a second after the last drop; otherwise a recording below 95% of
        // the rate (28.5 at 30 fps) gets its own warning, since recordings never drop frames.
        if (SteadySeconds() - lastDropAt_ < kDropNoticeSeconds)
            ImGui::TextColored(ImVec4(1, 0.8f, 0.3f, 1), "slower than %s fps: dropping frames (%d so far)",
                               FormatNumber(fps_).c_str(), dropped_);
        else if (recording_ && rate_ > 0.0 && rate_ < fps_ * 0.95)
            ImGui::TextColored(ImVec4(1, 0.8f, 0.3f, 1), "recording every frame, slower than the input");
        if (sectionsOn_) {
            for (const SectionTime& section : sections_.Sections())
                ImGui::Text("%-8s %6.2f ms", section.label.c_str(), section.wallMs);
        }
    }
    ImGui::End();
}

// End is called even when BeginPanel's Begin returned false, as ImGui needs one End for each
// Begin. A build error takes the status line's place until a reload succeeds.
void Player::DrawPanel() {
    if (window_->BeginPanel(build_.plugin->Info().name.c_str())) {
        if (ImGui::Button(paused_ ? "Play" : "Pause")) Apply(PlayKey::Pause);
        ImGui::SameLine();
        if (ImGui::Button("Restart")) Apply(PlayKey::Restart);
        ImGui::SameLine();
        if (ImGui::Button("Save")) Apply(PlayKey::Save);
        ImGui::SameLine();
        if (ImGui::Button(recording_ ? "Stop" : "Record")) Apply(PlayKey::Record);
        ImGui::SameLine();
        if (ImGui::Button("Reset all")) ParameterPanel::ResetAll(*build_.instance, &status_);
        if (!buildError_.empty()) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.35f, 1.0f));
            ImGui::TextWrapped("%s", buildError_.c_str());
            ImGui::PopStyleColor();
        } else if (!status_.empty()) {
            ImGui::TextWrapped("%s", status_.c_str());
        }
        ImGui::Separator();
        panel_.Draw(*build_.instance, &status_);
    }
    ImGui::End();
}

bool Player::MayDropFrames() const { return !play_.everyFrame && !paused_ && !recording_ && !waitingSince_; }

// With period 1/30 s, due 1.0 and now 1.09, lateness is 0.09, so 2 frames are skipped (0.09 /
// 0.0333 truncated): next_ advances by 2 before DrawFrame, and the result is max(1.1, 1.09) = 1.1.
// The skip is capped at kMaxFrames. When dropping is not allowed and the frame is late, the result
// is `now`, so the schedule restarts from the present.
double Player::NextDue(double due, double now, double period) {
    const double late = now - due;
    if (late >= period && MayDropFrames()) {
        const int skipped = static_cast<int>(std::min(late / period, double(kMaxFrames)));
        next_ += skipped;
        dropped_ += skipped;
        lastDropAt_ = now;
        due += skipped * period;
    }
    // A frame still late is not made up by rushing the next.
    return std::max(due + period, now);
}

std::string Player::DroppedText() const {
    if (dropped_ == 0) return {};
    return ", " + std::to_string(dropped_) + " frames dropped to keep the input's time";
}

// Counts frames and recomputes the rate only once at least half a second has passed: 16 frames in
// 0.53 s gives 30.2 fps. The title changes only then, not on every frame.
void Player::UpdateTitle(double now) {
    ++rateFrames_;
    if (now - rateSince_ < kRateWindowSeconds) return;
    rate_ = rateFrames_ / (now - rateSince_);
    rateFrames_ = 0;
    rateSince_ = now;
    char title[256];
    std::snprintf(title, sizeof title, "%s - ffhost play - %.1f fps", build_.plugin->Info().name.c_str(),
                  rate_);
    window_->SetTitle(title);
}

// Order in each pass: events, waiting for the frame's time, the next due time, a reload check
// before drawing so a new build draws this very frame, the frame, the picture upload and ImGui
// frame, keys, then the script, overlay and panel, and finally Present. Keys are collected by the
// polls and cleared by Present.
std::optional<Failure> Player::Run() {
    if (auto failure = Prepare()) return failure;
    const double period = 1.0 / fps_;
    const double start = SteadySeconds();
    double due = start;
    rateSince_ = start;
    host::Picture screenshot;
    while (!quit_ && !window_->CloseRequested()) {
        // Every frame, however late it is: keys and clicks never wait for the clock.
        window_->PollEvents(0.0);
        double now = SteadySeconds();
        // --fast neither waits nor drops frames: every frame is drawn as soon as the last one is
        // done.
        while (!play_.fast && now < due) {
            window_->PollEvents(due - now);
            now = SteadySeconds();
        }
        if (window_->CloseRequested()) break;
        if (!play_.fast) due = NextDue(due, now, period);
        if (watcher_.Changed(now)) Reload();
        DrawFrame();
        const double shown = SteadySeconds();
        window_->BeginFrame(step_->Result());
        HandleKeys();
        bool wantScreenshot = false;
        std::string screenshotPath;
        if (auto failure = RunScript(&wantScreenshot, &screenshotPath)) return failure;
        DrawOverlay();
        DrawPanel();
        window_->Present(wantScreenshot ? &screenshot : nullptr);
        std::string error;
        if (wantScreenshot && !host::SavePng(screenshotPath, screenshot, &error))
            return Failure{kExitFailure, error};
        panel_.ReleaseEvents(*build_.instance);
        // Covers everything from BeginFrame to here, which the summary reports as the window
        // stage.
        windowSeconds_ += SteadySeconds() - shown;
        ++framesShown_;
        UpdateTitle(SteadySeconds());
    }
    const double seconds = SteadySeconds() - start;
    if (!options_.quiet) {
        std::fprintf(out_, "ffhost: played %d frames in %.1f s (%.1f frames/s)%s\n", framesShown_, seconds,
                     seconds > 0.0 ? framesShown_ / seconds : 0.0, DroppedText().c_str());
        const StageSeconds& stages = step_->Stages();
        std::fprintf(out_, "  stages: input %.1f s, plug-in %.1f s, read-back %.1f s, window %.1f s\n",
                     stages.input, stages.plugin, stages.readBack, windowSeconds_);
    }
    return std::nullopt;
}

}  // namespace

// Out is flushed before the failure goes to err, so on one terminal the summary and the error keep
// their order. The Player, with its window and plug-in, is destroyed only when this function
// returns.
int RunPlay(const Command& command, std::FILE* out, std::FILE* err) {
    Player player(command, out, err);
    const std::optional<Failure> failure = player.Run();
    if (!failure) return kExitSuccess;
    std::fflush(out);
    std::fprintf(err, "ffhost: %s\n", failure->message.c_str());
    return failure->code;
}

}  // namespace ffhost
