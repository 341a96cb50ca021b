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
        root_ =
            fs::temp_directory_path() /
            ("ffhost_frames_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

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
    EXPECT_EQ(PatternFramePath("a%2db.png", 123), "a123b.png");
    EXPECT_EQ(fs::path(FolderFramePath("out", 42)).filename().string(), "frame_00042.png");
    EXPECT_EQ(fs::path(FolderFramePath("out", 42)).parent_path().string(), "out");
}

TEST_F(FrameFiles, FolderListsItsPngsInNameOrder) {
    Touch("seq/b.png");
    Touch("seq/a.PNG");
    Touch("seq/notes.txt");
    fs::create_directories(root_ / "seq" / "sub.png");  // a folder, not a frame
    std::vector<std::string> files;
    std::string error;
    ASSERT_TRUE(ListInputFrames({InputKind::PngFolder, (root_ / "seq").string()}, &files, &error)) << error;
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(fs::path(files[0]).filename(), "a.PNG");
    EXPECT_EQ(fs::path(files[1]).filename(), "b.png");

    fs::create_directories(root_ / "empty");
    EXPECT_FALSE(ListInputFrames({InputKind::PngFolder, (root_ / "empty").string()}, &files, &error));
    EXPECT_NE(error.find("no .png files"), std::string::npos) << error;
    EXPECT_FALSE(ListInputFrames({InputKind::PngFolder, (root_ / "missing").string()}, &files, &error));
    EXPECT_NE(error.find("cannot read input folder"), std::string::npos) << error;
}

TEST_F(FrameFiles, PatternCountsConsecutiveFramesFromZeroOrOne) {
    for (int i = 1; i <= 3; ++i) Touch("p/f" + std::to_string(i) + ".png");
    Touch("p/f5.png");  // after a gap: not part of the sequence
    std::vector<std::string> files;
    std::string error;
    ASSERT_TRUE(ListInputFrames({InputKind::PngPattern, (root_ / "p/f%d.png").string()}, &files, &error))
        << error;
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(fs::path(files[0]).filename(), "f1.png");

    EXPECT_FALSE(ListInputFrames({InputKind::PngPattern, (root_ / "p/g%03d.png").string()}, &files, &error));
    EXPECT_NE(error.find("g000.png"), std::string::npos) << error;
    EXPECT_NE(error.find("g001.png"), std::string::npos) << error;
}

TEST_F(FrameFiles, OutputLocationsAreMadeOrRefused) {
    std::string error;
    const fs::path nested = root_ / "a" / "b" / "c.png";
    ASSERT_TRUE(PrepareOutputFile(nested.string(), &error)) << error;
    EXPECT_TRUE(fs::is_directory(nested.parent_path()));
    EXPECT_FALSE(fs::exists(nested));  // trying leaves no file behind

    const std::string blocker = Touch("file");
    EXPECT_FALSE(PrepareOutputFolder(blocker, &error));
    EXPECT_NE(error.find("cannot create output folder"), std::string::npos) << error;
    EXPECT_FALSE(PrepareOutputFile((fs::path(blocker) / "x.png").string(), &error));
    EXPECT_FALSE(PrepareOutputFile((root_ / "a").string(), &error));  // a folder is not a file
}

}  // namespace
}  // namespace ffhost
