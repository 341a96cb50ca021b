/*
 * Folds a shader message into one line and writes it to the debugger and then to standard output,
 * flushed at once.
 */
#include "CompileMessage.h"

#include <cstdio>

#include "Platform.h"

std::string FoldToOneLine(const std::string& message) {
    std::string line = message;
    // Trimmed first, so a final newline does not become a trailing space.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return line;
}

void WriteCompileMessage(const std::string& message) {
    const std::string line = FoldToOneLine(message);
    platform::WriteDebuggerLine(line);
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}
