/*
 * Turns a ValidationReport into three forms: text for people (one block per check, a line per
 * not-run cause, a totals line), one JSON object, and JUnit XML. Every count looks only at checks
 * that ran, so a check that never ran adds nothing to the passed total even though its verdict
 * still holds the default Pass. Strict mode turns warnings into failures in Failed() and in the
 * JUnit failures. The JSON keeps each verdict as recorded and only reports the strict flag. Each
 * function reads the report and builds a string, with no state shared between calls.
 */
#include "ValidationReport.h"

#include <algorithm>

#include "InfoPrinter.h"
#include "NumberText.h"

namespace ffhost {
namespace {

// An empty list gives "[]"; each element goes through JsonString, so quotes and control characters
// in plug-in messages cannot break the array.
std::string JsonList(const std::vector<std::string>& lines) {
    std::string json = "[";
    for (std::size_t i = 0; i < lines.size(); ++i) json += (i ? ", " : "") + JsonString(lines[i]);
    return json + "]";
}

// The result goes into double-quoted attributes as well as element text, hence the escaped quote.
// Bytes of 0x80 and above pass unchanged, so UTF-8 survives, while a carriage return or an escape
// character is simply dropped.
std::string XmlText(const std::string& text) {
    std::string xml;
    for (char c : text) {
        switch (c) {
            case '<': xml += "&lt;"; break;
            case '>': xml += "&gt;"; break;
            case '&': xml += "&amp;"; break;
            case '"': xml += "&quot;"; break;
            default:
                // XML 1.0 has no place for control characters other than tab and newline.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') xml += c;
        }
    }
    return xml;
}

// Every line ends in a newline, the last one included, so evidence and log joined back to back
// stay on separate lines.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// "identity" or "identity (round 2)" when the report has several rounds.
std::string CheckName(const ValidationReport& report, const CheckResult& check) {
    // With a single round the bare id is kept, so JUnit names match the ids scripts use.
    return report.rounds > 1 ? check.id + " (round " + std::to_string(check.round) + ")" : check.id;
}

}  // namespace

// Verdicts are ordered Pass < Warn < Fail, so max keeps the worst one: a Warn noted after a Fail
// leaves Fail. The line is stored whatever its level, even for a Pass note.
void CheckResult::Note(Verdict at, const std::string& line) {
    evidence.push_back(line);
    verdict = std::max(verdict, at);
}

// Not-run checks are skipped here even though their verdict is Pass.
int ValidationReport::Count(Verdict verdict) const {
    return static_cast<int>(std::count_if(checks.begin(), checks.end(), [verdict](const CheckResult& c) {
        return c.Ran() && c.verdict == verdict;
    }));
}

int ValidationReport::NotRun() const {
    return static_cast<int>(
        std::count_if(checks.begin(), checks.end(), [](const CheckResult& c) { return !c.Ran(); }));
}

// Checks that did not run do not by themselves make the run fail.
bool ValidationReport::Failed() const {
    return Count(Verdict::Fail) > 0 || (strict && Count(Verdict::Warn) > 0);
}

const char* VerdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Pass: return "PASS";
        case Verdict::Warn: return "WARN";
        case Verdict::Fail: return "FAIL";
    }
    // Reached only for a value outside the three enumerators.
    return "FAIL";
}

std::string CheckText(const CheckResult& check) {
    // The plug-in's own output is set apart from ffhost's evidence: evidence lines are indented
    // six spaces, log lines eight with a "| " prefix. The header line appears only when there is a
    // log.
    std::string text = std::string(VerdictName(check.verdict)) + "  " + check.title + "\n";
    for (const std::string& line : check.evidence) text += "      " + line + "\n";
    if (!check.log.empty()) text += "      printed while the check ran (the plug-in's messages):\n";
    for (const std::string& line : check.log) text += "        | " + line + "\n";
    return text;
}

// Groups the checks that did not run by the id of the check that blocked them, in order of first
// appearance, one line per cause. A check that ran has an empty cause, which never matches a
// collected one, so ran checks are never named.
std::string NotRunText(const ValidationReport& report) {
    std::vector<std::string> causes;
    for (const CheckResult& check : report.checks) {
        if (!check.Ran() && std::find(causes.begin(), causes.end(), check.notRunBecause) == causes.end())
            causes.push_back(check.notRunBecause);
    }
    std::string text;
    for (const std::string& cause : causes) {
        std::string names;
        int count = 0;
        for (const CheckResult& check : report.checks) {
            if (check.notRunBecause != cause) continue;
            names += (count++ ? ", " : "") + CheckName(report, check);
        }
        text += "not run because " + cause + " failed: " + names + " (" + Counted(count, "check") + ")\n";
    }
    return text;
}

std::string TotalsText(const ValidationReport& report) {
    const int warnings = report.Count(Verdict::Warn);
    // Only "warning" changes with the count, e.g. "3 passed, 1 warning, 0 failed" against "3
    // passed, 2 warnings, 0 failed".
    std::string text = std::to_string(report.Count(Verdict::Pass)) + " passed, " + std::to_string(warnings) +
                       (warnings == 1 ? " warning, " : " warnings, ") +
                       std::to_string(report.Count(Verdict::Fail)) + " failed";
    if (report.NotRun() > 0) text += ", " + std::to_string(report.NotRun()) + " not run";
    if (report.strict && warnings > 0) text += " (--strict: warnings fail)";
    return text;
}

std::string ReportJson(const ValidationReport& report) {
    std::string json = "{\n  \"plugin\": " + JsonString(report.pluginPath) +
                       ",\n  \"name\": " + JsonString(report.pluginName) +
                       ",\n  \"id\": " + JsonString(report.pluginId) +
                       ",\n  \"ffhost\": " + JsonString(report.ffhostVersion) +
                       ",\n  \"renderer\": " + JsonString(report.renderer) +
                       ",\n  \"seed\": " + std::to_string(report.seed) +
                       ",\n  \"rounds\": " + std::to_string(report.rounds) +
                       ",\n  \"strict\": " + (report.strict ? "true" : "false") + ",\n  \"checks\": [";
    for (std::size_t i = 0; i < report.checks.size(); ++i) {
        const CheckResult& check = report.checks[i];
        json += std::string(i ? "," : "") + "\n    {\"id\": " + JsonString(check.id) +
                ", \"title\": " + JsonString(check.title) + ", \"result\": \"" +
                (check.Ran() ? VerdictName(check.verdict) : "NOT RUN") + "\"";
        if (!check.Ran()) json += ", \"not_run_because\": " + JsonString(check.notRunBecause);
        json += ", \"evidence\": " + JsonList(check.evidence) + ", \"log\": " + JsonList(check.log) +
                ", \"round\": " + std::to_string(check.round) +
                ", \"seconds\": " + FormatNumber(check.seconds) + "}";
    }
    json += "\n  ],\n  \"passed\": " + std::to_string(report.Count(Verdict::Pass)) +
            ",\n  \"warnings\": " + std::to_string(report.Count(Verdict::Warn)) +
            ",\n  \"not_run\": " + std::to_string(report.NotRun()) +
            ",\n  \"failed\": " + std::to_string(report.Count(Verdict::Fail)) + "\n}\n";
    return json;
}

std::string ReportJunit(const ValidationReport& report) {
    // JUnit's tests counts every check, skipped ones included. Failures counts ran checks that
    // failed, plus those that warned under --strict. Time sums every check's seconds.
    double seconds = 0;
    int failures = 0;
    for (const CheckResult& check : report.checks) {
        seconds += check.seconds;
        if (check.Ran() &&
            (check.verdict == Verdict::Fail || (report.strict && check.verdict == Verdict::Warn)))
            ++failures;
    }
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n  <testsuite name=\"" +
                      XmlText("ffhost validate " + report.pluginPath) + "\" tests=\"" +
                      std::to_string(report.checks.size()) + "\" failures=\"" + std::to_string(failures) +
                      "\" errors=\"0\" skipped=\"" + std::to_string(report.NotRun()) + "\" time=\"" +
                      FormatNumber(seconds) + "\">\n";
    for (const CheckResult& check : report.checks) {
        xml += "    <testcase classname=\"" + XmlText("ffhost.validate." + report.pluginName) + "\" name=\"" +
               XmlText(CheckName(report, check)) + "\" time=\"" + FormatNumber(check.seconds) + "\">\n";
        // The first evidence line becomes the failure message's summary; a check with no evidence
        // gets just the verdict name.
        const std::string first = check.evidence.empty() ? std::string() : check.evidence.front();
        // This ignores Ran(), but the if below tests the not-run case first, so a skipped check is
        // never also reported as a failure.
        const bool fails =
            check.verdict == Verdict::Fail || (report.strict && check.verdict == Verdict::Warn);
        if (!check.Ran()) {
            xml += "      <skipped message=\"" +
                   XmlText("not run because " + check.notRunBecause + " failed") + "\"/>\n";
        } else if (fails) {
            xml += "      <failure message=\"" +
                   XmlText(std::string(VerdictName(check.verdict)) + ": " + first) + "\">" +
                   XmlText(Joined(check.evidence)) + "</failure>\n";
        }
        // Passing checks with evidence also get system-out. A check with a log but no evidence
        // emits neither.
        if (check.Ran() && !check.evidence.empty())
            xml += "      <system-out>" + XmlText(Joined(check.evidence) + Joined(check.log)) +
                   "</system-out>\n";
        xml += "    </testcase>\n";
    }
    return xml + "  </testsuite>\n</testsuites>\n";
}

}  // namespace ffhost
