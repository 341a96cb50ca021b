/*
 * Joins named shader parts behind "#line" markers and maps driver log locations back to part names
 * and lines. JoinShaderParts writes each marker with the part's line range, name and renames.
 * NameShaderParts reads those markers back from the joined text through PartLabels and rewrites
 * each log line with NameLine. Only the line number links a location to its part: part n owns
 * lines n × 100000 + 1 to (n + 1) × 100000.
 */
#include "ShaderParts.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <string_view>

namespace {

constexpr std::string_view kMarker = "#line ";
constexpr std::string_view kNameSeparator = " // ";
constexpr std::string_view kRenamedSeparator = " // renamed ";

struct PartLabel {
    std::string name;
    std::vector<ShaderRename> renamed;
};

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// "a=b c=d" -> {a, b}, {c, d}
std::vector<ShaderRename> ParseRenamed(std::string_view list) {
    std::vector<ShaderRename> renamed;
    std::size_t start = 0;
    // Items are split on single spaces. An item without '=' is dropped, so doubled or trailing
    // spaces add no rename, and everything after the first '=' is the written name.
    while (start < list.size()) {
        std::size_t end = list.find(' ', start);
        if (end == std::string_view::npos) end = list.size();
        const std::string_view pair = list.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos)
            renamed.push_back({std::string(pair.substr(0, equals)), std::string(pair.substr(equals + 1))});
        start = end + 1;
    }
    return renamed;
}

PartLabel ParseLabel(const std::string& label) {
    const std::size_t renamed = label.find(kRenamedSeparator);
    if (renamed == std::string::npos) return {label, {}};
    return {label.substr(0, renamed),
            ParseRenamed(std::string_view(label).substr(renamed + kRenamedSeparator.size()))};
}

std::string ReplaceWord(std::string text, const ShaderRename& rename) {
    std::size_t at = 0;
    // Only whole identifiers are replaced, so "pos" inside "position" or "my_pos" stays. After a
    // replacement the search resumes past the written name, so a written name that contains the
    // compiled one is not rewritten again.
    while ((at = text.find(rename.compiled, at)) != std::string::npos) {
        const std::size_t end = at + rename.compiled.size();
        if ((at == 0 || !IsIdentifierChar(text[at - 1])) &&
            (end >= text.size() || !IsIdentifierChar(text[end]))) {
            text.replace(at, rename.compiled.size(), rename.written);
            at += rename.written.size();
        } else {
            at += 1;
        }
    }
    return text;
}

// Part number -> part label, from the marker lines of a joined text.
std::map<long, PartLabel> PartLabels(const std::string& text) {
    std::map<long, PartLabel> names;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::size_t separator = line.find(kNameSeparator);
        if (line.compare(0, kMarker.size(), kMarker) == 0 && separator != std::string::npos) {
            const long first = std::strtol(line.c_str() + kMarker.size(), nullptr, 10);
            if (first > kShaderPartLines)
                names[(first - 1) / kShaderPartLines] =
                    ParseLabel(line.substr(separator + kNameSeparator.size()));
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

std::string NameLine(std::string_view line, const std::map<long, PartLabel>& names) {
    const std::size_t source = LocationStart(line);
    // The source string number must be at least one digit followed by ':' or '('. Any line that
    // does not start this way, such as plain text or a blank line, comes back unchanged.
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
    // Renames touch only the text after the location, so the part name and line number written
    // back are never rewritten.
    std::string rest(line.substr(lineEnd));
    for (const ShaderRename& rename : name->second.renamed) rest = ReplaceWord(std::move(rest), rename);
    // The source string number is dropped and the separator kept, so "ERROR: 0:100007:" becomes
    // "ERROR: strands_frag.glsl:7:".
    return std::string(line.substr(0, source)) + name->second.name + line[separator] +
           std::to_string(number - part * kShaderPartLines) + rest;
}

}  // namespace

std::string JoinShaderParts(const std::vector<ShaderPart>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const long number = static_cast<long>(i) + 1;
        text += kMarker;
        text += std::to_string(number * kShaderPartLines + parts[i].firstLine);
        text += ' ';
        text += std::to_string(number);
        text += kNameSeparator;
        text += parts[i].name;
        if (!parts[i].renamed.empty()) {
            text += kRenamedSeparator;
            for (std::size_t r = 0; r < parts[i].renamed.size(); ++r) {
                if (r > 0) text += ' ';
                text += parts[i].renamed[r].compiled + '=' + parts[i].renamed[r].written;
            }
        }
        text += '\n';
        text += parts[i].text;
        // Without this break, a part that ends mid-line would run into the next marker, which must
        // start its own line.
        if (!parts[i].text.empty() && parts[i].text.back() != '\n') text += '\n';
    }
    return text;
}

std::string JoinVersionedParts(std::string_view versionLine, const std::vector<ShaderPart>& parts) {
    std::string text(versionLine);
    text += '\n';
    return text + JoinShaderParts(parts);
}

VersionedFile SplitVersionLine(std::string_view fileName, std::string_view fileText) {
    const std::size_t lineEnd = fileText.find('\n');
    if (lineEnd == std::string_view::npos) return {fileText, {std::string(fileName), std::string(), 2}};
    return {fileText.substr(0, lineEnd),
            {std::string(fileName), std::string(fileText.substr(lineEnd + 1)), 2}};
}

std::string NameShaderParts(const std::string& log, const std::string& shaderText) {
    const std::map<long, PartLabel> names = PartLabels(shaderText);
    if (names.empty()) return log;
    std::string named;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        const bool lastLine = end == std::string::npos;
        if (lastLine) end = log.size();
        named += NameLine(std::string_view(log.data() + start, end - start), names);
        // A newline is written back only where one was read, so a log with or without a final line
        // break keeps that shape.
        if (!lastLine) named += '\n';
        start = end + 1;
    }
    return named;
}
