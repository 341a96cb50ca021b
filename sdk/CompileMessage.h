// Shader compile and link messages: one line to standard output and one to the system debugger.
// They are not sent to the host's log callback.
#pragma once

#include <string>

// The driver's log spans several lines; it is folded into one so a host log keeps it together.
std::string FoldToOneLine(const std::string& message);
void WriteCompileMessage(const std::string& message);
