#include "ValidateCommand.h"

#include <GL/glew.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "ContextChecks.h"
#include "CrashGuard.h"
#include "FFGLValues.h"
#include "FrameStep.h"
#include "GLChecks.h"
#include "GLResourceChecks.h"
#include "NumberText.h"
#include "PluginChecks.h"
#include "Suggestions.h"
#include "System.h"

namespace ffhost {
namespace {

// Every line of the child's protocol starts so; anything else the child prints is the plug-in's
// and goes on to standard error.
constexpr const char* kProtocol = "ffhost-check: ";
// The parent's last resort when a child's own watchdog cannot act.
constexpr double kBackstopSeconds = 30.0;

enum class Needs { Library, Instance };

Verdict Failing() { return Verdict::Fail; }
Verdict Warning() { return Verdict::Warn; }

struct CheckEntry {
    const char* id;  // stable, for scripts and --only / --skip
    const char* title;
    Check run;
    // What a crash, an abort or a hang inside the check counts as.
    Verdict (*crashVerdict)();
    // Said after a crash in code 18 when it has one likely meaning there; may be null.
    std::string (*crashMeaning)();
    bool bareContext;
    // What must work for the check to run at all: with an instance, the instantiate check.
    Needs needs;
};

std::string GlewCrashMeaning() {
    return "the plug-in's first GL call went through a function pointer it never loaded: " + GlewAdvice();
}

constexpr const char* kInstantiateId = "instantiate";
// The check that goes on past a parameter it crashed on, in a new process.
constexpr const char* kValuesId = "values";

// What the plug-in says about itself first, then the GPU work, then the calls hosts never make.
const CheckEntry kChecks[] = {
    {"identity", "the library loads; identity and info structures (codes 0, 13, 34)", CheckIdentity, Failing,
     nullptr, false, Needs::Library},
    {kInstantiateId, "an instance is made and released (codes 18, 19); the plug-in's compile log",
     CheckInstantiate, Failing, nullptr, false, Needs::Library},
    {"parameters", "parameter metadata: types, defaults in range, option elements", CheckParameters, Failing,
     nullptr, false, Needs::Library},
    {"display-names", "display names (code 51) within the host's buffer", CheckDisplayNames, Failing, nullptr,
     false, Needs::Instance},
    {"display-text", "code 7 display text inside its 16-byte buffer", CheckDisplayText, Failing, nullptr,
     false, Needs::Instance},
    {kValuesId,
     "in-range values (ends, middle, seeded random) read back as set; NaN, infinite and out-of-range values "
     "refused or clamped",
     CheckValues, Failing, nullptr, false, Needs::Instance},
    {"events", "event parameters pressed, parameter events (code 46), options kept among their elements",
     CheckEvents, Failing, nullptr, false, Needs::Instance},
    {"glew", "GL functions loaded by the plug-in itself, not lent by the host", CheckGlewLoading,
     GlewFaultVerdict, GlewCrashMeaning, true, Needs::Instance},
    {"lifecycle", "instantiate, frames, resize, de-instantiate leave the GL state as the host set it",
     CheckLifecycle, Failing, nullptr, false, Needs::Instance},
    {"gl-errors", "no GL error left behind", CheckGLErrors, Failing, nullptr, false, Needs::Instance},
    {"two-instances", "two instances at once", CheckTwoInstances, Failing, nullptr, false, Needs::Instance},
    {"missing-input", "a frame with no input, or with a zero-sized input", CheckMissingInput, Failing,
     nullptr, false, Needs::Instance},
    {"output", "output is valid premultiplied colour without NaN", CheckOutputColour, Failing, nullptr, false,
     Needs::Instance},
    {"coverage", "every pixel of the viewport drawn", CheckCoverage, Failing, nullptr, false,
     Needs::Instance},
    {"padded-input", "an input texture larger than its picture (hardware size) draws the same frame",
     CheckPaddedInput, Failing, nullptr, false, Needs::Instance},
    {"sizes", "1x1, odd and large frames", CheckSizes, Failing, nullptr, false, Needs::Instance},
    {"frame-time", "every frame within the frame budget", CheckFrameTime, Failing, nullptr, false,
     Needs::Instance},
    {"gl-objects", "repeated instantiate and de-instantiate leave no GL objects alive", CheckGLObjects,
     Failing, nullptr, false, Needs::Instance},
    {"resize-leaks", "resizes of a live instance make no GL objects that stay", CheckResizeLeaks, Failing,
     nullptr, false, Needs::Instance},
    {"frame-growth", "frames of a live instance make no GL objects that stay", CheckFrameGrowth, Failing,
     nullptr, false, Needs::Instance},
    {"threads", "instantiated on one thread, drawn on another", CheckThreads, Failing, nullptr, false,
     Needs::Instance},
    {"two-contexts", "instances in two GL contexts", CheckTwoContexts, Failing, nullptr, false,
     Needs::Instance},
    {"bad-calls", "unknown codes and calls without an instance answered with FF_FAIL", CheckBadCalls, Failing,
     nullptr, false, Needs::Library},
    {"null-inputs", "null pointers as inputs answered with FF_FAIL (hosts never send them)", CheckNullInputs,
     Warning, nullptr, false, Needs::Instance},
};

const CheckEntry* FindCheck(const std::string& id) {
    for (const CheckEntry& entry : kChecks) {
        if (id == entry.id) return &entry;
    }
    return nullptr;
}

std::vector<std::string> CheckIds() {
    std::vector<std::string> ids;
    for (const CheckEntry& entry : kChecks) ids.push_back(entry.id);
    return ids;
}

// The checks --only and --skip leave, in their usual order; false with the reason for a name
// that is no check's.
bool SelectChecks(const ValidateOptions& options, std::vector<const CheckEntry*>* selected,
                  std::string* error) {
    for (const auto* names : {&options.only, &options.skip}) {
        for (const std::string& name : *names) {
            if (FindCheck(name)) continue;
            const std::string hint = DidYouMean(name, CheckIds());
            *error = (names == &options.only ? "--only: '" : "--skip: '") + name + "' is no check's name" +
                     (hint.empty() ? "" : "; " + hint) + " (ffhost help validate lists them)";
            return false;
        }
    }
    const auto listed = [](const std::vector<std::string>& names, const char* id) {
        return std::find(names.begin(), names.end(), id) != names.end();
    };
    for (const CheckEntry& entry : kChecks) {
        if ((options.only.empty() || listed(options.only, entry.id)) && !listed(options.skip, entry.id))
            selected->push_back(&entry);
    }
    if (selected->empty()) *error = "--only and --skip leave no check to run";
    return !selected->empty();
}

// The same seed, the same order, whatever the C++ library.
void Shuffle(std::vector<const CheckEntry*>* order, std::uint32_t seed) {
    std::mt19937 random(seed);
    for (std::size_t i = order->size(); i > 1; --i) std::swap((*order)[i - 1], (*order)[random() % i]);
}

// One line of text as a protocol line: newlines inside it would end it early.
std::string ProtocolLine(const std::string& kind, std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return std::string(kProtocol) + kind + " " + text + "\n";
}

// What the parent learns from one child.
struct ChildReport {
    CheckResult result;
    bool done = false;
    bool loaded = false;  // the plug-in was loaded and answered its identity
    std::string ending;   // the crash or hang line, without the protocol prefix
    std::string pluginName, pluginId, renderer;
    std::vector<std::string> log;  // everything else the child printed: the plug-in's messages
    long lastParameter = -1;       // the parameter the check had reached, if it goes through them
};

void ReadProtocolLine(const std::string& line, ChildReport* report) {
    const std::size_t at = line.find(kProtocol);
    if (at == std::string::npos) {
        if (!line.empty()) report->log.push_back(line);
        return;
    }
    if (at > 0) report->log.push_back(line.substr(0, at));
    const std::string body = line.substr(at + std::string(kProtocol).size());
    const std::size_t space = body.find(' ');
    const std::string kind = body.substr(0, space);
    const std::string text = space == std::string::npos ? std::string() : body.substr(space + 1);
    if (kind == "evidence") {
        report->result.evidence.push_back(text);
    } else if (kind == "verdict") {
        report->result.verdict = text == "FAIL"   ? Verdict::Fail
                                 : text == "WARN" ? Verdict::Warn
                                                  : Verdict::Pass;
    } else if (kind == "plugin") {
        const std::size_t tab = text.find('\t');
        report->loaded = true;
        report->pluginName = text.substr(0, tab);
        report->pluginId = tab == std::string::npos ? std::string() : text.substr(tab + 1);
    } else if (kind == "renderer") {
        report->renderer = text;
    } else if (kind == "parameter") {
        int index = -1;
        if (ParseInteger(text, &index)) report->lastParameter = index;
    } else if (kind == "done") {
        report->done = true;
    } else {
        report->ending = body;
    }
}

// The child's side of going on past a crash: which parameter the check turns to now.
void SendReachedParameter(std::size_t index) {
    const std::string line = ProtocolLine("parameter", std::to_string(index));
    WriteRaw(ReportStream::Output, line.c_str(), line.size());
}

// Ends the child if it is still running after `seconds`, unless cancelled first.
class Backstop {
public:
    Backstop(ChildProcess* child, double seconds)
        : thread_([this, child, seconds] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!cancelled_.wait_for(lock, std::chrono::duration<double>(seconds),
                                       [this] { return done_; }))
                  child->Kill();
          }) {}
    ~Backstop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        cancelled_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable cancelled_;
    bool done_ = false;
    std::thread thread_;
};

// The crash or hang line, with what it means where it has one meaning.
void NoteEnding(const CheckEntry& entry, const ChildReport& child, CheckResult* result) {
    if (!child.loaded) {
        result->Note(Verdict::Fail,
                     child.ending +
                         ": a truncated or damaged file, or code in it that runs at load time, "
                         "crashes any host that loads it");
        return;
    }
    const Verdict verdict = entry.crashVerdict();
    result->Note(verdict, child.ending);
    const bool inInstantiate =
        child.ending.find(host::FunctionCodeName(ff::InstantiateGL)) != std::string::npos;
    if (entry.crashMeaning && inInstantiate) result->Note(verdict, entry.crashMeaning());
}

ChildReport RunCheckChild(const CheckEntry& entry, const Command& command, int round, long firstParameter) {
    const ValidateOptions& options = command.validate;
    ChildReport report;
    const std::vector<std::string> argv = {
        OwnExecutablePath(),
        kCheckProcessArgument,
        entry.id,
        FormatNumber(options.timeout),
        host::HostTimeUnitName(command.hostTimeUnit),
        std::to_string(options.seed + static_cast<std::uint32_t>(round - 1)),
        FormatNumber(options.frameBudgetMs),
        round > 1 ? "changes" : "steady",
        std::to_string(firstParameter),
        command.plugin};
    std::string error;
    auto child = ChildProcess::Start(argv, ChildProcess::Direction::FromChildWithErrors, &error);
    if (!child) {
        report.result.Note(Verdict::Fail, "the check could not start: " + error);
        report.loaded = true;  // nothing says otherwise
        return report;
    }
    int exitCode = -1;
    {
        const Backstop backstop(child.get(), options.timeout + kBackstopSeconds);
        std::string pending;
        char chunk[4096];
        for (std::size_t got; (got = child->Read(chunk, sizeof chunk)) > 0;) {
            pending.append(chunk, got);
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
                ReadProtocolLine(pending.substr(0, end), &report);
        }
        if (!pending.empty()) ReadProtocolLine(pending, &report);
        exitCode = child->Finish();
    }
    if (report.done) return report;
    if (!report.ending.empty()) {
        NoteEnding(entry, report, &report.result);
    } else {
        report.result.Note(entry.crashVerdict(), "the check's process ended without a result (exit code " +
                                                     std::to_string(exitCode) + "): killed after " +
                                                     FormatNumber(options.timeout + kBackstopSeconds) +
                                                     " s, or ended by the plug-in");
    }
    return report;
}

// Writes the whole text or says why not.
bool WriteTextFile(const std::string& path, const std::string& text, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    *error = "cannot write " + path + " whole: " + std::strerror(errno);
    return false;
}

// Runs the checks of one round in `order`, each in its own child unless an earlier failure
// keeps it from running; prints each as it completes unless the report is JSON.
class ValidationRun {
public:
    ValidationRun(const Command& command, std::FILE* out) : command_(command), out_(out) {
        report_.pluginPath = command.plugin;
        report_.ffhostVersion = FFHOST_VERSION;
        report_.seed = command.validate.seed;
        report_.rounds = command.validate.repeat;
        report_.strict = command.validate.strict;
    }

    void Round(int round, const std::vector<const CheckEntry*>& order) {
        if (!command_.json && report_.rounds > 1 && !report_.checks.empty())
            std::fprintf(out_, "\nround %d of %d, in random order\n", round, report_.rounds);
        for (const CheckEntry* entry : order) Run(*entry, round);
    }

    const ValidationReport& Report() const { return report_; }

private:
    void Run(const CheckEntry& entry, int round) {
        const std::string& cause = !libraryCause_.empty()           ? libraryCause_
                                   : entry.needs == Needs::Instance ? instanceCause_
                                                                    : libraryCause_;
        if (!cause.empty()) {
            CheckResult result;
            result.id = entry.id;
            result.title = entry.title;
            result.round = round;
            result.notRunBecause = cause;
            report_.checks.push_back(std::move(result));
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        ChildReport child = RunGoingOnPastCrashes(entry, round);
        CheckResult& result = child.result;
        result.id = entry.id;
        result.title = entry.title;
        result.round = round;
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (std::string& line : child.log) {
            if (logged_.insert(line).second) result.log.push_back(std::move(line));
        }
        Learn(entry, child);
        if (!command_.json) {
            if (report_.checks.empty()) PrintHeader();
            std::fputs(CheckText(result).c_str(), out_);
            std::fflush(out_);
        }
        report_.checks.push_back(std::move(result));
    }

    // After a crash on one parameter, the parameters after it are still checked.
    ChildReport RunGoingOnPastCrashes(const CheckEntry& entry, int round) const {
        ChildReport child = RunCheckChild(entry, command_, round, 0);
        while (entry.id == std::string(kValuesId) && !child.done && child.lastParameter >= 0) {
            ChildReport rest = RunCheckChild(entry, command_, round, child.lastParameter + 1);
            // A rest that found nothing adds no line: its summary would count only the rest.
            for (const std::string& line : rest.result.evidence) {
                if (rest.result.verdict != Verdict::Pass) child.result.Note(rest.result.verdict, line);
            }
            child.log.insert(child.log.end(), rest.log.begin(), rest.log.end());
            child.done = rest.done;
            child.lastParameter = rest.lastParameter;
        }
        return child;
    }

    // What one child tells about the plug-in and the context, and what its failure rules out.
    void Learn(const CheckEntry& entry, const ChildReport& child) {
        if (report_.pluginName.empty()) {
            report_.pluginName = child.pluginName;
            report_.pluginId = child.pluginId;
        }
        if (report_.renderer.empty()) report_.renderer = child.renderer;
        if (!child.loaded) {
            libraryCause_ = entry.id;
        } else if (entry.id == std::string(kInstantiateId) && child.result.verdict == Verdict::Fail) {
            instanceCause_ = entry.id;
        }
    }

    void PrintHeader() {
        std::fprintf(out_, "ffhost validate: %s (ID %s) from %s\nffhost %s, GL renderer %s, seed %u\n\n",
                     report_.pluginName.empty() ? "(no name read)" : report_.pluginName.c_str(),
                     report_.pluginId.c_str(), command_.plugin.c_str(), report_.ffhostVersion.c_str(),
                     report_.renderer.empty() ? "(none)" : report_.renderer.c_str(), report_.seed);
    }

    const Command& command_;
    std::FILE* out_;
    ValidationReport report_;
    std::set<std::string> logged_;
    std::string libraryCause_, instanceCause_;
};

}  // namespace

int RunValidate(const Command& command, std::FILE* out, std::FILE* err) {
    std::vector<const CheckEntry*> selected;
    std::string error;
    if (!SelectChecks(command.validate, &selected, &error)) {
        std::fprintf(err, "ffhost: %s\n", error.c_str());
        return kExitUsage;
    }
    // The deterministic clock, as render has it: checks that compare two frames (padded input, two
    // contexts) judge the plug-in, not how far the wall clock moved between them. The children
    // inherit it.
    ChooseClock(false);
    // Every FFGL call, loading the library included, happens in the children: a library that
    // crashes its loader ends a child, never this report.
    ValidationRun run(command, out);
    for (int round = 1; round <= command.validate.repeat; ++round) {
        std::vector<const CheckEntry*> order = selected;
        if (round > 1) Shuffle(&order, command.validate.seed + static_cast<std::uint32_t>(round));
        run.Round(round, order);
    }
    const ValidationReport& report = run.Report();
    if (command.json) {
        std::fputs(ReportJson(report).c_str(), out);
    } else {
        std::fprintf(out, "\n%s%s\n", NotRunText(report).c_str(), TotalsText(report).c_str());
    }
    if (!command.validate.junit.empty() &&
        !WriteTextFile(command.validate.junit, ReportJunit(report), &error)) {
        std::fprintf(err, "ffhost: --junit: %s\n", error.c_str());
        return kExitFailure;
    }
    return report.Failed() ? kExitFailure : kExitSuccess;
}

int RunCheckProcess(const std::vector<std::string>& args) {
    double timeout = 0.0, budget = 0.0;
    int seed = -1;
    int firstParameter = -1;
    const CheckEntry* entry = args.size() == 8 ? FindCheck(args[0]) : nullptr;
    if (!entry || !ParseNumber(args[1], &timeout) || timeout <= 0.0 || !ParseInteger(args[3], &seed) ||
        seed < 0 || !ParseNumber(args[4], &budget) || budget <= 0.0 ||
        !ParseInteger(args[6], &firstParameter) || firstParameter < 0) {
        std::fprintf(stderr, "ffhost: %s is for ffhost validate's own use\n", kCheckProcessArgument);
        return kExitUsage;
    }
    static const std::string prefix = kProtocol;
    CatchCrashes(ReportStream::Output, prefix.c_str());
    StartWatchdog(timeout, ReportStream::Output, prefix.c_str());

    CheckResult result;
    std::string lines;
    {
        std::string error;
        ValidationTarget target;
        target.hostTimeUnit = args[2] == host::HostTimeUnitName(host::HostTimeUnit::Seconds)
                                  ? host::HostTimeUnit::Seconds
                                  : host::HostTimeUnit::Milliseconds;
        target.seed = static_cast<std::uint32_t>(seed);
        target.frameBudgetMs = budget;
        target.changeParametersBetweenFrames = args[5] == "changes";
        target.firstParameter = static_cast<std::size_t>(firstParameter);
        target.reachedParameter = SendReachedParameter;
        SetCrashDetail("while loading the library");
        target.plugin = host::LoadedPlugin::Load(args[7], &error);
        SetCrashDetail("");
        if (!target.plugin) {
            result.Note(Verdict::Fail, "the library cannot be loaded as an FFGL plug-in: " + error);
        } else {
            const std::string identity =
                ProtocolLine("plugin", target.plugin->Info().name + "\t" + target.plugin->Info().uniqueId);
            WriteRaw(ReportStream::Output, identity.c_str(), identity.size());
            const auto glew = entry->bareContext ? host::GLContext::Glew::Leave : host::GLContext::Glew::Load;
            const std::unique_ptr<host::GLContext> context = host::GLContext::Create(&error, glew);
            if (!context) {
                std::fprintf(stderr, "ffhost: no OpenGL 4.1 context (%s): the GL checks fail\n",
                             error.c_str());
            } else {
                const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
                const std::string line = ProtocolLine("renderer", renderer ? renderer : "");
                WriteRaw(ReportStream::Output, line.c_str(), line.size());
            }
            (entry->bareContext ? target.bareContext : target.context) = context.get();
            entry->run(target, &result);
        }
    }
    // Sent once the plug-in is unloaded, so that a crash while unloading is not missed.
    for (const std::string& line : result.evidence) lines += ProtocolLine("evidence", line);
    lines += ProtocolLine("verdict", VerdictName(result.verdict));
    lines += ProtocolLine("done", "");
    std::fflush(stdout);
    std::fflush(stderr);
    WriteRaw(ReportStream::Output, lines.c_str(), lines.size());
    return kExitSuccess;
}

}  // namespace ffhost
