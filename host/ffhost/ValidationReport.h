// The outcome of `ffhost validate`: one result per check, PASS, WARN or FAIL with the evidence,
// printed for people or as one JSON object.
#pragma once

#include <string>
#include <vector>

namespace ffhost {

enum class Verdict { Pass, Warn, Fail };

struct CheckResult {
    std::string id;     // "display-text", stable for scripts
    std::string title;  // "code 7 display text inside its 16 bytes"
    Verdict verdict = Verdict::Pass;
    std::vector<std::string> evidence;

    // Adds a line of evidence and lowers the verdict to `at` when that is worse.
    void Note(Verdict at, const std::string& line);
};

struct ValidationReport {
    std::string pluginPath;
    std::string pluginName;
    std::string pluginId;
    std::vector<CheckResult> checks;

    int Count(Verdict verdict) const;
};

const char* VerdictName(Verdict verdict);

// "PASS  identity and info structures" and the evidence indented beneath it.
std::string CheckText(const CheckResult& check);

// "12 passed, 1 warning, 0 failed".
std::string TotalsText(const ValidationReport& report);

std::string ReportJson(const ValidationReport& report);

}  // namespace ffhost
