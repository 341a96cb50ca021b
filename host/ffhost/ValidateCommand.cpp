#include "ValidateCommand.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "CrashGuard.h"
#include "GLChecks.h"
#include "NumberText.h"
#include "PluginChecks.h"
#include "PluginLibrary.h"
#include "System.h"

namespace ffhost {
namespace {

// Every line of the child's protocol starts so; anything else the child prints is the plug-in's
// and goes on to standard error.
constexpr const char* kProtocol = "ffhost-check: ";
// The parent's last resort when a child's own watchdog cannot act.
constexpr double kBackstopSeconds = 30.0;

struct CheckEntry {
    const char* id;  // stable, for scripts
    const char* title;
    Check run;
    // What a crash, an abort or a hang inside the check counts as.
    Verdict crashVerdict;
    // Said after the crash line when a crash there has one likely meaning; may be null.
    const char* crashMeaning;
    bool bareContext;
};

// What the plug-in says about itself first, then the GPU work, then the calls hosts never make.
const CheckEntry kChecks[] = {
    {"identity", "identity and info structures (codes 0, 13, 34)", CheckIdentity, Verdict::Fail, nullptr,
     false},
    {"parameters", "parameter metadata: types, defaults in range, option elements, display names (code 51)",
     CheckParameters, Verdict::Fail, nullptr, false},
    {"display-text", "code 7 display text inside its 16-byte buffer", CheckDisplayText, Verdict::Fail,
     nullptr, false},
    {"values", "in-range values read back as set; NaN, infinite and out-of-range values refused or clamped",
     CheckValues, Verdict::Fail, nullptr, false},
    {"events", "event parameters pressed, parameter events (code 46), options kept among their elements",
     CheckEvents, Verdict::Fail, nullptr, false},
    {"glew", "GL functions loaded by the plug-in itself, not lent by the host", CheckGlewLoading,
     Verdict::Fail,
     "the plug-in's first GL call went through a function pointer it never loaded: it works only where the "
     "host happens to have initialised GLEW; call glewInit (or load GL functions) in code 18 on every "
     "platform",
     true},
    {"lifecycle", "instantiate, frames, resize, de-instantiate leave the GL state as the host set it",
     CheckLifecycle, Verdict::Fail, nullptr, false},
    {"gl-errors", "no GL error left behind", CheckGLErrors, Verdict::Fail, nullptr, false},
    {"two-instances", "two instances at once", CheckTwoInstances, Verdict::Fail, nullptr, false},
    {"missing-input", "a frame with no input, or with a zero-sized input", CheckMissingInput, Verdict::Fail,
     nullptr, false},
    {"output", "output is valid premultiplied colour without NaN", CheckOutputColour, Verdict::Fail, nullptr,
     false},
    {"gl-objects", "repeated instantiate and de-instantiate leave no GL objects alive", CheckGLObjects,
     Verdict::Fail, nullptr, false},
    {"bad-calls", "unknown codes and calls without an instance answered with FF_FAIL", CheckBadCalls,
     Verdict::Fail, nullptr, false},
    {"null-inputs", "null pointers as inputs answered with FF_FAIL (hosts never send them)", CheckNullInputs,
     Verdict::Warn, nullptr, false},
};

const CheckEntry* FindCheck(const std::string& id) {
    for (const CheckEntry& entry : kChecks) {
        if (id == entry.id) return &entry;
    }
    return nullptr;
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
    std::string ending;  // the crash or hang line, without the protocol prefix
    std::string pluginName, pluginId;
};

void ReadProtocolLine(const std::string& line, ChildReport* report, std::FILE* err) {
    const std::size_t at = line.find(kProtocol);
    if (at == std::string::npos) {
        std::fprintf(err, "%s\n", line.c_str());
        return;
    }
    if (at > 0) std::fprintf(err, "%s\n", line.substr(0, at).c_str());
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
        report->pluginName = text.substr(0, tab);
        report->pluginId = tab == std::string::npos ? std::string() : text.substr(tab + 1);
    } else if (kind == "done") {
        report->done = true;
    } else {
        report->ending = body;
    }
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

ChildReport RunCheckChild(const CheckEntry& entry, const Command& command, std::FILE* err) {
    ChildReport report;
    report.result.id = entry.id;
    report.result.title = entry.title;
    const std::vector<std::string> argv = {OwnExecutablePath(),
                                           kCheckProcessArgument,
                                           entry.id,
                                           FormatNumber(command.validateTimeout),
                                           host::HostTimeUnitName(command.hostTimeUnit),
                                           command.plugin};
    std::string error;
    auto child = ChildProcess::Start(argv, ChildProcess::Direction::FromChildWithErrors, &error);
    if (!child) {
        report.result.Note(Verdict::Fail, "the check could not start: " + error);
        return report;
    }
    int exitCode = -1;
    {
        const Backstop backstop(child.get(), command.validateTimeout + kBackstopSeconds);
        std::string pending;
        char chunk[4096];
        for (std::size_t got; (got = child->Read(chunk, sizeof chunk)) > 0;) {
            pending.append(chunk, got);
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
                ReadProtocolLine(pending.substr(0, end), &report, err);
        }
        if (!pending.empty()) ReadProtocolLine(pending, &report, err);
        exitCode = child->Finish();
    }
    if (report.done) return report;
    if (!report.ending.empty()) {
        report.result.Note(entry.crashVerdict, report.ending);
        if (entry.crashMeaning) report.result.Note(entry.crashVerdict, entry.crashMeaning);
    } else {
        report.result.Note(entry.crashVerdict, "the check's process ended without a result (exit code " +
                                                   std::to_string(exitCode) + "): killed after " +
                                                   FormatNumber(command.validateTimeout + kBackstopSeconds) +
                                                   " s, or ended by the plug-in");
    }
    return report;
}

}  // namespace

int RunValidate(const Command& command, std::FILE* out, std::FILE* err) {
    std::string error;
    // Only the library and its exports here: every FFGL call happens in the children.
    if (!host::PluginLibrary::Load(command.plugin, &error)) {
        std::fprintf(err, "ffhost: %s\n", error.c_str());
        return kExitFailure;
    }
    ValidationReport report{command.plugin, "", "", {}};
    for (const CheckEntry& entry : kChecks) {
        ChildReport child = RunCheckChild(entry, command, err);
        if (report.pluginName.empty() && !child.pluginName.empty()) {
            report.pluginName = child.pluginName;
            report.pluginId = child.pluginId;
        }
        if (!command.json && report.checks.empty()) {
            std::fprintf(out, "ffhost validate: %s (ID %s) from %s\n\n",
                         report.pluginName.empty() ? "(no name read)" : report.pluginName.c_str(),
                         report.pluginId.c_str(), command.plugin.c_str());
        }
        report.checks.push_back(std::move(child.result));
        if (!command.json) {
            std::fputs(CheckText(report.checks.back()).c_str(), out);
            std::fflush(out);
        }
    }
    if (command.json) {
        std::fputs(ReportJson(report).c_str(), out);
    } else {
        std::fprintf(out, "\n%s\n", TotalsText(report).c_str());
    }
    return report.Count(Verdict::Fail) > 0 ? kExitFailure : kExitSuccess;
}

int RunCheckProcess(const std::vector<std::string>& args) {
    double timeout = 0.0;
    const CheckEntry* entry = args.size() == 4 ? FindCheck(args[0]) : nullptr;
    const bool seconds = args.size() == 4 && args[2] == host::HostTimeUnitName(host::HostTimeUnit::Seconds);
    if (!entry || !ParseNumber(args[1], &timeout) || timeout <= 0.0) {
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
        target.hostTimeUnit = seconds ? host::HostTimeUnit::Seconds : host::HostTimeUnit::Milliseconds;
        target.plugin = host::LoadedPlugin::Load(args[3], &error);
        if (!target.plugin) {
            result.Note(Verdict::Fail, error);
        } else {
            const std::string identity =
                ProtocolLine("plugin", target.plugin->Info().name + "\t" + target.plugin->Info().uniqueId);
            WriteRaw(ReportStream::Output, identity.c_str(), identity.size());
            const auto glew = entry->bareContext ? host::GLContext::Glew::Leave : host::GLContext::Glew::Load;
            const std::unique_ptr<host::GLContext> context = host::GLContext::Create(&error, glew);
            if (!context)
                std::fprintf(stderr, "ffhost: no OpenGL 4.1 context (%s): the GL checks fail\n",
                             error.c_str());
            (entry->bareContext ? target.bareContext : target.context) = context.get();
            entry->run(target, &result);
        }
    }
    // Sent once the plug-in is unloaded, so that a crash while unloading is not missed.
    for (const std::string& line : result.evidence) lines += ProtocolLine("evidence", line);
    lines += ProtocolLine("verdict", VerdictName(result.verdict));
    lines += ProtocolLine("done", "");
    std::fflush(stdout);
    WriteRaw(ReportStream::Output, lines.c_str(), lines.size());
    return kExitSuccess;
}

}  // namespace ffhost
