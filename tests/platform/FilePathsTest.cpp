/*
 * Tests opening and probing files by UTF-8 paths through the platform layer. Each test gets its
 * own temporary folder, named after it, removed before and after. Paths go in as UTF-8 text and
 * are checked both through the platform calls and through std::filesystem.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FilePaths.h"

namespace {

namespace fs = std::filesystem;

// u8string holds char8_t in C++20; copying the bytes gives the UTF-8 text the platform functions
// take.
std::string Utf8(const fs::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

class FilePaths : public testing::Test {
protected:
    void SetUp() override {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() / (std::string("orv-platform-") + test->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string PathOf(const std::string& utf8Name) const { return Utf8(folder_ / fs::u8path(utf8Name)); }

    static std::string ReadAll(const std::string& utf8Path) {
        std::ifstream in(fs::u8path(utf8Path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path folder_;
};

TEST_F(FilePaths, ExistsForFilesAndFoldersOnly) {
    EXPECT_TRUE(platform::PathExists(Utf8(folder_)));
    EXPECT_FALSE(platform::PathExists(PathOf("perf_on")));
    std::ofstream(folder_ / "perf_on").put('x');
    EXPECT_TRUE(platform::PathExists(PathOf("perf_on")));
    // An empty path exists nowhere.
    EXPECT_FALSE(platform::PathExists(""));
}

// Opening twice must append, not truncate; binary mode keeps "\n" as one byte on every platform.
TEST_F(FilePaths, AppendsInBinaryModeAndCreatesTheFile) {
    const std::string path = PathOf("perf.log");
    for (const char* line : {"first\n", "second\n"}) {
        std::FILE* file = platform::OpenForAppend(path);
        ASSERT_NE(file, nullptr);
        std::fputs(line, file);
        std::fclose(file);
    }
    EXPECT_EQ(ReadAll(path), "first\nsecond\n");
}

TEST_F(FilePaths, NonAsciiNamesReachTheFileSystemAsTheirCharacters) {
    // "Ünïcødé ☃ 😀" in folder and file names: Latin-1 letters, a BMP symbol and a surrogate pair.
    const std::string folderName =
        "\xc3\x9cn\xc3\xaf"
        "c\xc3\xb8"
        "d\xc3\xa9 \xe2\x98\x83";
    const std::string fileName = "perf \xf0\x9f\x98\x80.log";
    fs::create_directories(folder_ / fs::u8path(folderName));
    const std::string path = PathOf(folderName + "/" + fileName);

    std::FILE* file = platform::OpenForAppend(path);
    ASSERT_NE(file, nullptr);
    std::fputs("line\n", file);
    std::fclose(file);

    EXPECT_TRUE(platform::PathExists(path));
    EXPECT_TRUE(fs::exists(folder_ / fs::u8path(folderName) / fs::u8path(fileName)));
    EXPECT_EQ(ReadAll(path), "line\n");
}

// Fails with nullptr for an empty path, for a file whose folder is missing, since folders are not
// created, and for a path that is a folder.
TEST_F(FilePaths, RefusesWhatCannotBeOpened) {
    EXPECT_EQ(platform::OpenForAppend(""), nullptr);
    EXPECT_EQ(platform::OpenForAppend(PathOf("missing-folder/perf.log")), nullptr);
    EXPECT_EQ(platform::OpenForAppend(Utf8(folder_)), nullptr);
}

}  // namespace
