/*
 * Unit tests for the frame-file helpers: expanding and matching numbered name patterns, naming
 * frames in an output folder, listing input frames from a folder or a pattern, and preparing
 * output paths. Each test works in its own temporary folder, which SetUp empties and creates and
 * TearDown removes, so files one test makes never reach another.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FrameFiles.h"

namespace fs = std::filesystem;

namespace ffhost {
namespace {

class FrameFiles : public testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the test, and remove_all first clears anything an earlier run
        // left behind.
        root_ =
            fs::temp_directory_path() /
            ("ffhost_frames_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Writes a one-byte file, making any missing parent folders first, and returns its full path.
    std::string Touch(const std::string& name) {
        const fs::path path = root_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
        return path.string();
    }

    fs::path root_;
};

TEST_F(FrameFiles, PatternsAndFolderNames) {
    EXPECT_EQ(PatternFramePath("out/f_%04d.png", 7), "out/f_0007.png");
    EXPECT_EQ(PatternFramePath("%d.png", 12345), "12345.png");
    // The width is a minimum: "%02d" with 123 gives all three digits.
    EXPECT_EQ(PatternFramePath("a%02db.png", 123), "a123b.png");
    // Only %d and %0Nd number frames; any other % is part of the name.
    EXPECT_EQ(PatternFramePath("a%2db.png", 123), "a%2db.png");
    // A "%" followed by a space is kept as written, and only the "%03d" field is filled.
    EXPECT_EQ(PatternFramePath("50% %03d.png", 4), "50% 004.png");
    EXPECT_EQ(CountFrameFields("key 100%.png"), 0);
    EXPECT_EQ(CountFrameFields("%d_%05d.png"), 2);
    EXPECT_TRUE(MatchesPattern("f_%03d.png", "f_012.png"));
    // Matching takes at least the width in digits and digits only: four digits match "%03d", but
    // two digits, a letter, or no digits at all for "%d" do not.
    EXPECT_TRUE(MatchesPattern("f_%03d.png", "f_1234.png"));
    EXPECT_FALSE(MatchesPattern("f_%03d.png", "f_12.png"));
    EXPECT_FALSE(MatchesPattern("f_%03d.png", "f_01a.png"));
    EXPECT_FALSE(MatchesPattern("f_%d.png", "f_.png"));
    // Folder output names are "frame_" plus five digits, placed directly in the folder given.
    EXPECT_EQ(fs::path(FolderFramePath("out", 42)).filename().string(), "frame_00042.png");
    EXPECT_EQ(fs::path(FolderFramePath("out", 42)).parent_path().string(), "out");
}

TEST_F(FrameFiles, FolderListsItsPngsInNaturalOrder) {
    for (const char* name : {"seq/b.png", "seq/a.PNG", "seq/shot10.png", "seq/shot2.png", "seq/shot1.png"})
        Touch(name);
    Touch("seq/notes.txt");
    // A folder named like a PNG must not count as a frame, and neither must notes.txt.
    fs::create_directories(root_ / "seq" / "sub.png");  // a folder, not a frame
    std::vector<std::string> files;
    std::string error;
    ASSERT_TRUE(ListInputFrames({InputKind::PngFolder, (root_ / "seq").string()}, &files, &error)) << error;
    std::vector<std::string> names;
    for (const std::string& file : files) names.push_back(fs::path(file).filename().string());
    // The .PNG extension is accepted in any case, and the numbers in names are compared by value,
    // so shot2 comes before shot10.
    EXPECT_EQ(names, (std::vector<std::string>{"a.PNG", "b.png", "shot1.png", "shot2.png", "shot10.png"}));
    // "f010" reads as 10, so it follows f9 despite its leading zero; a name that is a prefix of
    // another comes first; a name is never less than itself.
    EXPECT_TRUE(NaturalLess("f9", "f010"));
    EXPECT_FALSE(NaturalLess("f10", "f9"));
    EXPECT_TRUE(NaturalLess("f1", "f1a"));
    EXPECT_FALSE(NaturalLess("x", "x"));

    fs::create_directories(root_ / "empty");
    EXPECT_FALSE(ListInputFrames({InputKind::PngFolder, (root_ / "empty").string()}, &files, &error));
    EXPECT_NE(error.find("holds no frames (.png, .jpg or .jpeg files)"), std::string::npos) << error;
    // A missing folder gives a different message from an empty one.
    EXPECT_FALSE(ListInputFrames({InputKind::PngFolder, (root_ / "missing").string()}, &files, &error));
    EXPECT_NE(error.find("cannot read input folder"), std::string::npos) << error;
}

TEST_F(FrameFiles, PatternCountsConsecutiveFramesFromTheFirstPresent) {
    for (int i = 1; i <= 3; ++i) Touch("p/f" + std::to_string(i) + ".png");
    // The sequence stops at the first missing number, so f5 after the gap at f4 is left out.
    Touch("p/f5.png");  // after a gap: not part of the sequence
    std::vector<std::string> files;
    std::string error;
    ASSERT_TRUE(ListInputFrames({InputKind::PngPattern, (root_ / "p/f%d.png").string()}, &files, &error))
        << error;
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(fs::path(files[0]).filename(), "f1.png");

    // A camera's numbering starts anywhere; JPEG works as PNG does.
    for (int i = 100; i <= 102; ++i) Touch("c/shot_0" + std::to_string(i) + ".jpg");
    ASSERT_TRUE(
        ListInputFrames({InputKind::PngPattern, (root_ / "c/shot_%04d.jpg").string()}, &files, &error))
        << error;
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(fs::path(files[0]).filename(), "shot_0100.jpg");
    ASSERT_TRUE(ListInputFrames({InputKind::PngFolder, (root_ / "c").string()}, &files, &error)) << error;
    EXPECT_EQ(files.size(), 3u);

    EXPECT_FALSE(ListInputFrames({InputKind::PngPattern, (root_ / "p/g%03d.png").string()}, &files, &error));
    EXPECT_NE(error.find("holds no frames"), std::string::npos) << error;  // as an empty folder says
    // The error names both g000.png and g001.png, so a start at 0 and a start at 1 both appear in
    // it.
    EXPECT_NE(error.find("g000.png"), std::string::npos) << error;
    EXPECT_NE(error.find("g001.png"), std::string::npos) << error;
}

TEST_F(FrameFiles, OnlyTheOutputsOwnFolderIsMade) {
    std::string error, created;
    const fs::path own = root_ / "a" / "c.png";
    // Only the file's own parent folder is created and reported through `created`; the file itself
    // is not made.
    ASSERT_TRUE(PrepareOutputFile(own.string(), &created, &error)) << error;
    EXPECT_TRUE(fs::is_directory(own.parent_path()));
    EXPECT_EQ(created, own.parent_path().string());
    EXPECT_FALSE(fs::exists(own));  // trying leaves no file behind
    // Cleared first, so the check below holds whether the second call sets `created` to empty or
    // leaves it alone.
    created.clear();
    ASSERT_TRUE(PrepareOutputFile(own.string(), &created, &error)) << error;
    EXPECT_EQ(created, "");  // nothing new

    // When more than one folder level is missing, the call fails and creates nothing, not even x.
    EXPECT_FALSE(PrepareOutputFile((root_ / "x" / "y" / "c.png").string(), &created, &error));
    EXPECT_NE(error.find("is not an existing folder"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(root_ / "x"));

    const std::string blocker = Touch("file");
    // A plain file standing where the folder should go makes both folder and file preparation
    // fail.
    EXPECT_FALSE(PrepareOutputFolder(blocker, &created, &error));
    EXPECT_NE(error.find("cannot create output folder"), std::string::npos) << error;
    EXPECT_FALSE(PrepareOutputFile((fs::path(blocker) / "x.png").string(), &created, &error));
    EXPECT_FALSE(PrepareOutputFile((root_ / "a").string(), &created, &error));  // a folder is not a file
}

}  // namespace
}  // namespace ffhost
