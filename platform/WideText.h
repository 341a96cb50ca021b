// Conversion between the UTF-8 text used everywhere in the code and the wide (UTF-16) text of
// the Windows API. Windows only.
#pragma once

#include <string>

namespace platform {

// UTF-8 to wide text, rejecting invalid sequences; text that is not valid UTF-8 (such as an
// environment value in the ANSI code page) is converted from the system ANSI code page instead.
// Empty text gives empty text.
std::wstring WideFromText(const std::string& text);

// Wide text to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf8FromWide(const std::wstring& text);

}  // namespace platform
