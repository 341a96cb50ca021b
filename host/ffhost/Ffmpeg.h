// Finding the ffmpeg programs, which ffhost uses for video but does not need otherwise, and
// keeping what they print off the terminal until it matters.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ffhost {

// The program's path, or empty with an error that names the missing program, says what needed
// it and how to get it. `purpose` reads like "video input".
std::string RequireProgram(const std::string& program, const std::string& purpose, std::string* error);

// What an ffmpeg program prints, kept in a file of the temporary folder instead of on the
// terminal, where a damaged clip's decoder would print a line per frame: read back when the
// program failed, and removed with this.
class ToolMessages {
public:
    ToolMessages();
    ~ToolMessages();
    ToolMessages(const ToolMessages&) = delete;
    ToolMessages& operator=(const ToolMessages&) = delete;

    // Where the program's standard error goes (ChildProcess::Start's `errorFile`).
    const std::string& File() const { return file_; }

    // The last `count` lines the program printed, and how many it printed in all.
    std::vector<std::string> LastLines(std::size_t count, std::size_t* total = nullptr) const;

    // For a run that went on: "40 lines, the last: ...", or empty when the program printed nothing.
    std::string Gist() const;

    // For a failure message: the program's last lines and the command that ran, indented below
    // the message, or the command alone when the program printed nothing.
    std::string Report(const std::vector<std::string>& command) const;

private:
    std::string file_;
};

// The command as one line a shell would take, arguments with spaces or quotes quoted.
std::string CommandLineText(const std::vector<std::string>& command);

}  // namespace ffhost
