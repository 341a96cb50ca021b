/*
 * Converts between UTF-8 (or the ANSI code page, as a fallback) and UTF-16 with two Win32 calls
 * each: the first measures the output, the second fills a string of that size. Any failure,
 * including input longer than INT_MAX, gives an empty string.
 */
#include "WideText.h"

#include <windows.h>

#include <climits>

namespace platform {
namespace {

std::wstring ConvertToWide(UINT codePage, DWORD flags, const std::string& text) {
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(text.size());
    const int wideLength = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    // Zero signals failure; with MB_ERR_INVALID_CHARS an invalid byte sequence also fails.
    if (wideLength <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), wideLength);
    return wide;
}

}  // namespace

std::wstring WideFromText(const std::string& text) {
    if (text.empty()) return {};
    std::wstring wide = ConvertToWide(CP_UTF8, MB_ERR_INVALID_CHARS, text);
    // The input is not empty here, so an empty strict result means the text is not valid UTF-8.
    return wide.empty() ? ConvertToWide(CP_ACP, 0, text) : wide;
}

std::string Utf8FromWide(const std::wstring& text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(text.size());
    const int utf8Length = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (utf8Length <= 0) return {};
    std::string utf8(static_cast<std::size_t>(utf8Length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), utf8Length, nullptr, nullptr);
    return utf8;
}

}  // namespace platform
