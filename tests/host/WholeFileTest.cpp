// Files written whole or not at all: a full disk, a device and a missing folder each give an
// error naming the file, and what was at the path before stays byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "PngFile.h"
#include "SmallDisk.h"
#include "WholeFile.h"

namespace fs = std::filesystem;

namespace {

// Each test works in its own folder under the system temporary directory, named after the test.
// The folder is created before the test and removed after it, so Names sees only what that test
// wrote.
class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() / ("orv_host_whole_file_" + std::string(test->name()));
        // Clears anything left by an earlier run that stopped before TearDown; otherwise the name
        // checks would see stale files.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Reads the whole file in binary mode into a string. A path that cannot be opened gives an
    // empty string, because both iterators are then at end.
    static std::string Bytes(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    // Entry names come back in directory_iterator order, which is unspecified. The tests therefore
    // compare only counts or a single expected name.
    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path folder_;
};

TEST_F(WholeFileTest, ReplacesOnlyOnceCompleteAndLeavesNoTemporaryFile) {
    const fs::path path = folder_ / "out.txt";
    std::string error;
    // Seeds the path with "old", so the pending write has something it must not disturb until
    // Commit.
    ASSERT_TRUE(host::WriteWholeFile(path.string(), "old", 3, &error)) << error;
    host::PendingFile pending;
    ASSERT_TRUE(pending.Write(path.string(), "newer", 5, &error)) << error;
    EXPECT_EQ(Bytes(path), "old") << "the final name changed before the commit";
    // Two entries while pending: the untouched final file and the pending write's temporary beside
    // it.
    EXPECT_EQ(Names(folder_).size(), 2u);
    ASSERT_TRUE(pending.Commit(&error)) << error;
    EXPECT_EQ(Bytes(path), "newer");
    EXPECT_EQ(Names(folder_), std::vector<std::string>{"out.txt"});

    {
        // Goes out of scope without Commit. The checks below require that this removes its
        // temporary and leaves "newer" in place.
        host::PendingFile dropped;
        ASSERT_TRUE(dropped.Write(path.string(), "never", 5, &error)) << error;
    }
    EXPECT_EQ(Bytes(path), "newer");
    EXPECT_EQ(Names(folder_), std::vector<std::string>{"out.txt"}) << "an uncommitted file stayed";

    // The temporary must sit in the target's folder, keep its extension and differ between two
    // calls for the same target.
    const std::string temporary = host::TemporaryPathBeside((folder_ / "clip.mp4").string());
    EXPECT_EQ(fs::path(temporary).parent_path(), folder_);
    EXPECT_EQ(fs::path(temporary).extension(), ".mp4");
    EXPECT_NE(temporary, host::TemporaryPathBeside((folder_ / "clip.mp4").string()));
}

TEST_F(WholeFileTest, AFullDiskKeepsTheOldFileAndSaysSo) {
    // A 64 KiB filesystem mounted under the test folder. Where it cannot be mounted, the test is
    // skipped and WhyNot gives the reason.
    const orv::test::SmallDisk disk(folder_ / "disk", 64 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNot();
    const fs::path path = folder_ / "disk" / "picture.png";
    std::string error;
    ASSERT_TRUE(host::WriteWholeFile(path.string(), "before", 6, &error)) << error;

    // Larger than the disk: the write runs out of room part way.
    const std::vector<char> large(256 * 1024, 'x');
    EXPECT_FALSE(host::WriteWholeFile(path.string(), large.data(), large.size(), &error));
    // The error has to name the full path and carry the system's no-space message.
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_EQ(Bytes(path), "before");
    EXPECT_EQ(Names(folder_ / "disk"), std::vector<std::string>{"picture.png"});

    // Noise does not compress: its PNG is larger than the disk.
    host::Picture noise = host::Picture::Blank(256, 256);
    // Fixed seed, so every run produces the same noise and the same oversized PNG. Each byte keeps
    // the low eight bits of the generator's output.
    std::mt19937 random(7);
    for (std::uint8_t& byte : noise.rgba) byte = static_cast<std::uint8_t>(random());
    EXPECT_FALSE(host::SavePng(path.string(), noise, &error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_EQ(Bytes(path), "before");
    EXPECT_EQ(Names(folder_ / "disk"), std::vector<std::string>{"picture.png"});
}

TEST_F(WholeFileTest, DevicesAreWrittenInPlaceAndChecked) {
    std::string error;
    // /dev/full opens normally, but every write to it fails with no space left. Systems without it
    // skip the test.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    EXPECT_FALSE(host::WriteWholeFile("/dev/full", "x", 1, &error));
    EXPECT_NE(error.find("'/dev/full': No space left on device"), std::string::npos) << error;
    // A device is written in place rather than through a temporary renamed over it, or the device
    // node would become a regular file.
    EXPECT_TRUE(fs::is_character_file("/dev/full")) << "the device was replaced";
    EXPECT_TRUE(host::WriteWholeFile("/dev/null", "x", 1, &error)) << error;
    // A path that names a folder must be refused, with a message saying so.
    EXPECT_FALSE(host::WriteWholeFile(folder_.string(), "x", 1, &error));
    EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
}

}  // namespace
