/*
 * Checks that LastErrorText joins the system message for the last error with its decimal code on
 * one line, and gives the code alone when the system has no message for it.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "WindowsError.h"

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(LastErrorText, GivesTheSystemTextAndTheCode) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    const std::string text = platform::LastErrorText();
    // The system text may vary by language, so only the suffix, a non-empty message before it and
    // no line breaks are checked.
    EXPECT_TRUE(EndsWith(text, " (Windows error 2)")) << text;
    EXPECT_GT(text.size(), std::string(" (Windows error 2)").size()) << text;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
}

TEST(LastErrorText, ACodeWithoutSystemTextGivesTheCodeAlone) {
    SetLastError(0x2000BEEFu);
    // 536919791 is 0x2000BEEF written in decimal; with no system text there is no " (...)"
    // wrapper.
    EXPECT_EQ(platform::LastErrorText(), "Windows error 536919791");
}

}  // namespace
