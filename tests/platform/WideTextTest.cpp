/*
 * Checks UTF-8 to UTF-16 conversion on Windows both ways, the ANSI code page fallback for text
 * that is not UTF-8, and the shell's documents folder. Each table row must convert to the other
 * form and back unchanged.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>

#include "UserFolders.h"
#include "WideText.h"

namespace {

struct ConversionCase {
    const char* name;
    std::string utf8;
    std::wstring wide;
};

void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.name; }

class WideText : public testing::TestWithParam<ConversionCase> {};

TEST_P(WideText, ConvertsBothWays) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(platform::WideFromText(c.utf8), c.wide);
    EXPECT_EQ(platform::Utf8FromWide(c.wide), c.utf8);
}

// wchar_t is UTF-16 here, so the emoji row is two units: four UTF-8 bytes equal one surrogate
// pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideText,
    testing::Values(ConversionCase{"Empty", "", L""},
                    ConversionCase{"AsciiPath", "C:\\Users\\Ana\\Documents\\OrvFX\\",
                                   L"C:\\Users\\Ana\\Documents\\OrvFX\\"},
                    ConversionCase{"TwoByteLetters",
                                   "Gr\xc3\xbc\xc3\x9f"
                                   "e",
                                   L"Gr\u00fc\u00dfe"},
                    ConversionCase{"ThreeByteSymbol", "\xe2\x98\x83", L"\u2603"},
                    ConversionCase{"SurrogatePairOutsideTheBmp", "\xf0\x9f\x98\x80", L"\xd83d\xde00"}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

// A profile path read with getenv arrives in the ANSI code page, which is not UTF-8.
TEST(WideTextFallback, TextThatIsNotUtf8IsReadInTheAnsiCodePage) {
    // The check depends on the code page, so any other one skips the test.
    if (GetACP() != 1252)
        GTEST_SKIP() << "the expected characters assume Windows-1252; this system uses " << GetACP();
    // 0xE9 is é and 0x80 is the euro sign in Windows-1252; neither byte is valid UTF-8 here, so
    // the fallback must be taken.
    EXPECT_EQ(platform::WideFromText("C:\\Users\\Jos\xe9\\Documents"), L"C:\\Users\\Jos\u00e9\\Documents");
    EXPECT_EQ(platform::WideFromText("\x80"), L"\u20ac");
}

TEST(WideTextFallback, UnpairedSurrogateBecomesReplacementCharacter) {
    // A lone high surrogate has no UTF-8 form and comes out as U+FFFD, three bytes.
    EXPECT_EQ(platform::Utf8FromWide(std::wstring(1, wchar_t(0xd800))), "\xef\xbf\xbd");
}

TEST(DocumentsFolder, ComesFromTheShell) {
    const std::string documents = platform::DocumentsFolder();
    ASSERT_FALSE(documents.empty());
    // The shell path uses backslashes only and must name something that exists.
    EXPECT_EQ(documents.find('/'), std::string::npos) << documents;
    EXPECT_NE(GetFileAttributesW(platform::WideFromText(documents).c_str()), INVALID_FILE_ATTRIBUTES)
        << documents;
}

}  // namespace
