/*
 * Turns the thread's last error code into text: FormatMessageW allocates a UTF-16 buffer with the
 * system message, which is converted to UTF-8, trimmed, and followed by the code.
 */
#include "WindowsError.h"

#include <windows.h>

#include "WideText.h"

namespace platform {

std::string LastErrorText() {
    // Read first, since the calls below can change the last error.
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length ? Utf8FromWide(std::wstring(text, length)) : std::string();
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    const std::string codeText = "Windows error " + std::to_string(code);
    return message.empty() ? codeText : message + " (" + codeText + ")";
}

}  // namespace platform
