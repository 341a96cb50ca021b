// The outcome of `ffhost validate`: one result per check, PASS, WARN or FAIL with the evidence,
// or not run because an earlier check failed; printed for people, as one JSON object, or as
// JUnit XML for CI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ffhost {

enum class Verdict { Pass, Warn, Fail };

struct CheckResult {
    std::string id;     // "display-text", stable for scripts
    std::string title;  // "code 7 display text inside its 16 bytes"
    Verdict verdict = Verdict::Pass;
    std::vector<std::string> evidence;
    // What the plug-in printed during the check (its compile log, say), less the lines an earlier
    // check already holds.
    std::vector<std::string> log;
    // The id of the check whose failure kept this one from running; empty when it ran.
    std::string notRunBecause;
    int round = 1;  // with --repeat, which round it ran in
    double seconds = 0;

    bool Ran() const { return notRunBecause.empty(); }
    // Adds a line of evidence and lowers the verdict to `at` when that is worse.
    void Note(Verdict at, const std::string& line);
};

struct ValidationReport {
    std::string pluginPath;
    std::string pluginName;
    std::string pluginId;
    std::string ffhostVersion;
    std::string renderer;  // GL_RENDERER of the checks' contexts, empty when none was made
    std::uint32_t seed = 1;
    int rounds = 1;
    bool strict = false;  // warnings fail the run
    std::vector<CheckResult> checks;

    // Among the checks that ran.
    int Count(Verdict verdict) const;
    int NotRun() const;
    // A check failed, or under --strict warned.
    bool Failed() const;
};

const char* VerdictName(Verdict verdict);

// "PASS  identity and info structures", the evidence and the plug-in's log indented beneath it.
std::string CheckText(const CheckResult& check);

// One line per failed check that kept others from running: "not run because instantiate
// failed: values, events (2 checks)"; empty when every check ran.
std::string NotRunText(const ValidationReport& report);

// "12 passed, 1 warning, 0 failed", and the checks not run.
std::string TotalsText(const ValidationReport& report);

std::string ReportJson(const ValidationReport& report);

std::string ReportJunit(const ValidationReport& report);

}  // namespace ffhost
