#include "ValidationReport.h"

#include <algorithm>

#include "InfoPrinter.h"

namespace ffhost {

void CheckResult::Note(Verdict at, const std::string& line) {
    evidence.push_back(line);
    verdict = std::max(verdict, at);
}

int ValidationReport::Count(Verdict verdict) const {
    return static_cast<int>(std::count_if(checks.begin(), checks.end(),
                                          [verdict](const CheckResult& c) { return c.verdict == verdict; }));
}

const char* VerdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Pass: return "PASS";
        case Verdict::Warn: return "WARN";
        case Verdict::Fail: return "FAIL";
    }
    return "FAIL";
}

std::string CheckText(const CheckResult& check) {
    std::string text = std::string(VerdictName(check.verdict)) + "  " + check.title + "\n";
    for (const std::string& line : check.evidence) text += "      " + line + "\n";
    return text;
}

std::string TotalsText(const ValidationReport& report) {
    const int warnings = report.Count(Verdict::Warn);
    return std::to_string(report.Count(Verdict::Pass)) + " passed, " + std::to_string(warnings) +
           (warnings == 1 ? " warning, " : " warnings, ") + std::to_string(report.Count(Verdict::Fail)) +
           " failed";
}

std::string ReportJson(const ValidationReport& report) {
    std::string json = "{\n  \"plugin\": " + JsonString(report.pluginPath) +
                       ",\n  \"name\": " + JsonString(report.pluginName) +
                       ",\n  \"id\": " + JsonString(report.pluginId) + ",\n  \"checks\": [";
    for (std::size_t i = 0; i < report.checks.size(); ++i) {
        const CheckResult& check = report.checks[i];
        json += std::string(i ? "," : "") + "\n    {\"id\": " + JsonString(check.id) +
                ", \"title\": " + JsonString(check.title) + ", \"result\": \"" + VerdictName(check.verdict) +
                "\", \"evidence\": [";
        for (std::size_t j = 0; j < check.evidence.size(); ++j)
            json += (j ? ", " : "") + JsonString(check.evidence[j]);
        json += "]}";
    }
    json += "\n  ],\n  \"passed\": " + std::to_string(report.Count(Verdict::Pass)) +
            ",\n  \"warnings\": " + std::to_string(report.Count(Verdict::Warn)) +
            ",\n  \"failed\": " + std::to_string(report.Count(Verdict::Fail)) + "\n}\n";
    return json;
}

}  // namespace ffhost
