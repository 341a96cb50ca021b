/*
 * Finds the ffmpeg programs and reads back what they printed. RequireProgram turns a failed PATH
 * search into a message that says what needed the program and how to get it. A ToolMessages object
 * picks its file name when it is made, the child process writes its standard error into that file,
 * and LastLines, Gist and Report read it back after the run; the destructor removes the file.
 * CommandLineText quotes the command for those reports.
 */
#include "Ffmpeg.h"

#include <filesystem>
#include <fstream>

#include "System.h"
#include "WholeFile.h"

namespace fs = std::filesystem;

namespace ffhost {
namespace {

// Enough of a failing program's words to show why, few enough not to bury ffhost's own message.
constexpr std::size_t kReportedLines = 10;

}  // namespace

std::string RequireProgram(const std::string& program, const std::string& purpose, std::string* error) {
    std::string path = FindProgram(program);
    if (path.empty()) {
        *error =
            purpose + " needs " + program + ", which is not installed or not on the PATH: install ffmpeg " +
            "(on Debian: sudo apt-get install ffmpeg, or scripts/bootstrap.sh --render), or use PNG files";
    }
    return path;
}

ToolMessages::ToolMessages() {
    std::error_code ignored;
    // An error finding the temporary folder is ignored; the base name is then relative to the
    // working directory.
    file_ = host::TemporaryPathBeside((fs::temp_directory_path(ignored) / "ffmpeg.log").u8string());
}

ToolMessages::~ToolMessages() {
    std::error_code ignored;
    // Removal errors are ignored, as is a file the program never made.
    fs::remove(fs::u8path(file_), ignored);
}

std::vector<std::string> ToolMessages::LastLines(std::size_t count, std::size_t* total) const {
    std::vector<std::string> lines;
    std::size_t seen = 0;
    // A missing or unreadable file simply reads as no lines.
    std::ifstream file(fs::u8path(file_), std::ios::binary);
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Drops the CR of CRLF output and any leading blanks; blank lines count neither in the
        // total nor among the kept lines.
        line.erase(0, line.find_first_not_of(" \t"));
        if (line.empty()) continue;
        ++seen;
        lines.push_back(std::move(line));
        if (lines.size() > count) lines.erase(lines.begin());
    }
    if (total) *total = seen;
    return lines;
}

std::string ToolMessages::Gist() const {
    std::size_t total = 0;
    std::vector<std::string> last = LastLines(kReportedLines, &total);
    // "Last message repeated 3 times" says nothing alone.
    while (last.size() > 1 && last.back().rfind("Last message repeated", 0) == 0) last.pop_back();
    if (last.empty()) return {};
    return std::to_string(total) + (total == 1 ? " line" : " lines") + ", the last: " + last.back();
}

std::string ToolMessages::Report(const std::vector<std::string>& command) const {
    std::size_t total = 0;
    const std::vector<std::string> lines = LastLines(kReportedLines, &total);
    std::string text;
    if (!lines.empty()) {
        // With 40 lines printed this reads "its last 10 of 40 lines:"; with 7, "it said:".
        text += total > lines.size() ? "\n  its last " + std::to_string(lines.size()) + " of " +
                                           std::to_string(total) + " lines:"
                                     : std::string("\n  it said:");
        for (const std::string& line : lines) text += "\n    " + line;
    }
    return text + "\n  command: " + CommandLineText(command);
}

std::string CommandLineText(const std::vector<std::string>& command) {
    std::string text;
    for (const std::string& argument : command) {
        if (!text.empty()) text += ' ';
        // Plain words pass as they are; an empty argument, or one holding a blank, quote or shell
        // metacharacter, goes in single quotes.
        if (!argument.empty() && argument.find_first_of(" \t'\"\\$`*?;&|<>()") == std::string::npos) {
            text += argument;
            continue;
        }
        text += '\'';
        // A single quote cannot appear inside single quotes, so it becomes close, escaped quote,
        // reopen: it's becomes 'it'\''s'.
        for (char c : argument) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
        text += '\'';
    }
    return text;
}

}  // namespace ffhost
