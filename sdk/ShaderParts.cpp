#include "ShaderParts.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <string_view>

namespace {

constexpr std::string_view kMarker = "#line ";
constexpr std::string_view kNameSeparator = " // ";

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Part number -> part name, from the marker lines of a joined text.
std::map<long, std::string> PartNames(const std::string& text) {
    std::map<long, std::string> names;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::size_t separator = line.find(kNameSeparator);
        if (line.compare(0, kMarker.size(), kMarker) == 0 && separator != std::string::npos) {
            const long first = std::strtol(line.c_str() + kMarker.size(), nullptr, 10);
            if (first > kShaderPartLines && first % kShaderPartLines == 1)
                names[first / kShaderPartLines] = line.substr(separator + kNameSeparator.size());
        }
        start = end + 1;
    }
    return names;
}

// Where the location starts in a log line: after "ERROR: " or "WARNING: " when present.
std::size_t LocationStart(std::string_view line) {
    for (std::string_view prefix : {std::string_view("ERROR: "), std::string_view("WARNING: ")}) {
        if (line.substr(0, prefix.size()) == prefix) return prefix.size();
    }
    return 0;
}

std::size_t SkipDigits(std::string_view text, std::size_t at) {
    while (at < text.size() && IsDigit(text[at])) ++at;
    return at;
}

std::string NameLine(std::string_view line, const std::map<long, std::string>& names) {
    const std::size_t source = LocationStart(line);
    const std::size_t separator = SkipDigits(line, source);
    if (separator == source || separator >= line.size() || (line[separator] != ':' && line[separator] != '('))
        return std::string(line);
    const std::size_t lineEnd = SkipDigits(line, separator + 1);
    if (lineEnd == separator + 1 || lineEnd - separator > 12) return std::string(line);
    const long number =
        std::strtol(std::string(line.substr(separator + 1, lineEnd - separator - 1)).c_str(), nullptr, 10);
    const long part = (number - 1) / kShaderPartLines;
    const auto name = names.find(part);
    if (part < 1 || name == names.end()) return std::string(line);
    return std::string(line.substr(0, source)) + name->second + line[separator] +
           std::to_string(number - part * kShaderPartLines) + std::string(line.substr(lineEnd));
}

}  // namespace

std::string JoinShaderParts(const std::vector<ShaderPart>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const long number = static_cast<long>(i) + 1;
        text += kMarker;
        text += std::to_string(number * kShaderPartLines + 1);
        text += ' ';
        text += std::to_string(number);
        text += kNameSeparator;
        text += parts[i].name;
        text += '\n';
        text += parts[i].text;
        if (!parts[i].text.empty() && parts[i].text.back() != '\n') text += '\n';
    }
    return text;
}

std::string NameShaderParts(const std::string& log, const std::string& shaderText) {
    const std::map<long, std::string> names = PartNames(shaderText);
    if (names.empty()) return log;
    std::string named;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        const bool lastLine = end == std::string::npos;
        if (lastLine) end = log.size();
        named += NameLine(std::string_view(log.data() + start, end - start), names);
        if (!lastLine) named += '\n';
        start = end + 1;
    }
    return named;
}
