// Numbers as users type them and as ffhost prints them.
#pragma once

#include <cstddef>
#include <string>

namespace ffhost {

// The whole text must be a finite decimal number ("0.5", "-3", "1e2"); no spaces, no NaN or
// infinity.
bool ParseNumber(const std::string& text, double* value);

// The whole text must be a decimal integer that fits in an int.
bool ParseInteger(const std::string& text, int* value);

// The shortest text that reads back as the same float: 0.99, 120, 0.35.
std::string FormatNumber(double value);

// "1 parameter", "3 parameters": a count and a noun made plural with an s when needed.
std::string Counted(std::size_t count, const std::string& noun);

// A frame rate as the ratio it stands for, for tools that take rates exactly: 30000/1001 for
// 29.97002997..., 25 for 25, 2997/100 for 29.97. The value itself when no small ratio matches.
std::string RateText(double fps);

}  // namespace ffhost
