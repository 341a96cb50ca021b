// ffhost on a full disk and with encoder options ffmpeg refuses: every writer fails with the
// file's name and exit 1, nothing empty or cut is left, whole frames stay and are counted, and
// what -y would have replaced stays byte for byte. The full disk is a small RAM disk, made where
// the tests may mount one.
#include <algorithm>
#include <fstream>

#include "FfhostRun.h"
#include "SmallDisk.h"
#include "System.h"

namespace fs = std::filesystem;

namespace ffhost {
namespace {

// Every file under `folder`, hidden ones included, by name.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    // The iteration is not recursive, so only the folder's direct entries are listed, subfolders
    // such as "out" by their own name; it throws if the folder does not exist.
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorting lets the list be compared with the literal name vectors below, and puts
    // frame_00000.png first so that entry i must be frame i.
    std::sort(names.begin(), names.end());
    return names;
}

// A substring search over the run's output text, so the tests match fragments of a message rather
// than whole lines.
bool Mentions(const RunResult& run, const std::string& text) {
    return run.output.find(text) != std::string::npos;
}

// Each test gets a scratch folder with a small disk made at its "disk" subfolder, so every path
// written under "disk/" lands on that disk; where no disk can be made the test is skipped with the
// reason, not failed.
class WriteFailure : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        disk_ = std::make_unique<orv::test::SmallDisk>(Path("disk"), 64 * 1024);
        // GTEST_SKIP in SetUp skips the test body, and TearDown still runs, which is why it copes
        // with a disk that was never mounted.
        if (!disk_->Mounted()) GTEST_SKIP() << disk_->WhyNot();
    }
    void TearDown() override {
        // The disk goes before the scratch folder that holds its mount point.
        disk_.reset();
        ScratchFolder::TearDown();
    }
    // Every render uses the fixture effect at 32x18, and `extra` appends frame count, flags and
    // output; the frames are small, yet the first test still expects fewer than 40 of them to fit.
    RunResult Render(std::vector<std::string> extra) {
        std::vector<std::string> args = {"render", FFHOST_FIXTURE_EFFECT, "--size", "32x18"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunFfhost(args);
    }

    std::unique_ptr<orv::test::SmallDisk> disk_;
};

TEST_F(WriteFailure, FramesOnAFullDiskStopTheRunAndTheWholeOnesStay) {
    // The trailing slash asks for a folder of numbered frames, and 40 are more than the disk
    // holds.
    const RunResult run = Render({"--frames", "40", "-o", Str("disk/out/")});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(Mentions(run, "No space left on device")) << run.output;
    // Which frame meets the full disk is not known in advance, so only the prefix every frame name
    // shares is matched.
    EXPECT_TRUE(Mentions(run, "cannot write '" + Str("disk/out/frame_000"))) << run.output;
    EXPECT_FALSE(Mentions(run, "output: 40 frames")) << run.output;

    // Expected: the survivors are exactly frame_00000.png up to frame_(n-1), e.g. with 7 left the
    // names run from frame_00000.png to frame_00006.png; a gap means a whole frame was removed,
    // any other name means a temporary file stayed.
    const std::vector<std::string> left = Names(Path("disk/out"));
    ASSERT_FALSE(left.empty()) << "the frames written whole were removed";
    ASSERT_LT(left.size(), 40u);
    for (std::size_t i = 0; i < left.size(); ++i) {
        char name[32];
        // %05zu pads the index to five digits, e.g. 3 gives frame_00003.png.
        std::snprintf(name, sizeof name, "frame_%05zu.png", i);
        ASSERT_EQ(left[i], name) << "a frame is missing, or a temporary file stayed";
        // Each survivor is decoded to show it is a complete PNG, and its width must be the
        // render's 32.
        EXPECT_EQ(ReadPng(Path("disk/out") / name).width, 32u) << name;
    }
    // The closing message gives the count twice, e.g. "7 frames written whole stay: 7 frames in"
    // followed by the folder.
    EXPECT_TRUE(Mentions(run, std::to_string(left.size()) + " frames written whole stay: " +
                                  std::to_string(left.size()) + " frames in " + Str("disk/out/")))
        << run.output;
}

TEST_F(WriteFailure, AFailedReplacementLeavesTheEarlierOutputByteForByte) {
    // Both earlier outputs are written while the disk still has room: three frames in a folder and
    // a single PNG.
    ASSERT_EQ(Render({"--frames", "3", "-q", "-o", Str("disk/out/")}).exitCode, 0);
    ASSERT_EQ(Render({"--frames", "1", "-q", "-o", Str("disk/one.png")}).exitCode, 0);
    // Their bytes are kept to compare after the failed replacements.
    const std::vector<char> frame = FileBytes(Path("disk/out/frame_00002.png"));
    const std::vector<char> one = FileBytes(Path("disk/one.png"));
    // Filling the disk leaves a file named "filler", which is why the name lists below include it;
    // from here every write to the disk fails.
    disk_->Fill();

    // With -y, five frames would replace the three there; none can be written, so the three must
    // keep their names and bytes and no fourth file or temporary file may appear.
    const RunResult frames = Render({"--frames", "5", "-y", "-o", Str("disk/out/")});
    EXPECT_EQ(frames.exitCode, 1) << frames.output;
    EXPECT_TRUE(Mentions(frames, "3 files exist")) << frames.output;
    EXPECT_TRUE(Mentions(frames, "the earlier 3 files stay as they were")) << frames.output;
    EXPECT_EQ(Names(Path("disk/out")),
              (std::vector<std::string>{"frame_00000.png", "frame_00001.png", "frame_00002.png"}));
    EXPECT_EQ(FileBytes(Path("disk/out/frame_00002.png")), frame);

    // The same for a single PNG: the error names the file and the system's reason, and the old
    // bytes stay.
    const RunResult single = Render({"--frames", "1", "-y", "-o", Str("disk/one.png")});
    EXPECT_EQ(single.exitCode, 1) << single.output;
    EXPECT_TRUE(Mentions(single, "cannot write '" + Str("disk/one.png") + "': No space left on device"))
        << single.output;
    EXPECT_EQ(FileBytes(Path("disk/one.png")), one);

    // The main output goes to the scratch folder, which has room, and only the contact sheet to
    // the full disk; the run must still fail as a whole.
    const RunResult sheet =
        Render({"--frames", "2", "-o", Str("elsewhere.png"), "--contact-sheet", Str("disk/sheet.png")});
    EXPECT_EQ(sheet.exitCode, 1) << sheet.output;
    EXPECT_TRUE(Mentions(sheet, "cannot write '" + Str("disk/sheet.png") + "'")) << sheet.output;
    EXPECT_FALSE(fs::exists(Path("elsewhere.png"))) << "the output went in place though the sheet failed";
    // Nothing of the sheet or of a temporary file is left on the disk.
    EXPECT_EQ(Names(Path("disk")), (std::vector<std::string>{"filler", "one.png", "out"}));
}

TEST_F(WriteFailure, AVideoOnAFullDiskLeavesNoCutFile) {
    // FindProgram returns an empty path when ffmpeg cannot be found.
    if (FindProgram("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    // Two frames fit before the disk is filled; this clip is what -y would replace.
    ASSERT_EQ(Render({"--frames", "2", "-q", "-o", Str("disk/clip.mp4")}).exitCode, 0);
    const std::vector<char> before = FileBytes(Path("disk/clip.mp4"));
    disk_->Fill();
    const RunResult run = Render({"--frames", "30", "-q", "-y", "-o", Str("disk/clip.mp4")});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // The error names ffmpeg, shows the command it ran and says the target was not written.
    EXPECT_TRUE(Mentions(run, "ffmpeg")) << run.output;
    EXPECT_TRUE(Mentions(run, "command: ")) << run.output;
    EXPECT_TRUE(Mentions(run, "'" + Str("disk/clip.mp4") + "' was not written")) << run.output;
    EXPECT_EQ(FileBytes(Path("disk/clip.mp4")), before);
    // No cut clip or temporary file sits beside the old one.
    EXPECT_EQ(Names(Path("disk")), (std::vector<std::string>{"clip.mp4", "filler"}));
}

TEST_F(WriteFailure, AThumbnailOnAFullDiskIsAnError) {
    disk_->Fill();
    // info with --thumbnail writes a PNG; the disk is full before the run, so nothing may be
    // created on it.
    const RunResult run = RunFfhost({"info", KindFixture("source"), "--thumbnail", Str("disk/thumb.png")});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(Mentions(run, "cannot write '" + Str("disk/thumb.png") + "': No space left on device"))
        << run.output;
    EXPECT_EQ(Names(Path("disk")), std::vector<std::string>{"filler"});
}

// Reports go to the standard output; a full device behind it fails the run.
TEST(ReportWrite, AFullStandardOutputIsAnError) {
    // /dev/full is a device on which every write fails with "No space left on device"; where it is
    // missing the test is skipped.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    // Two commands whose reports go to the standard output. The plugin path is single-quoted for
    // the shell, and FFHOST_PATH is a string literal joined to its quotes at compile time.
    for (const std::string& command : {"info '" + PluginPath() + "' --json", std::string("help render")}) {
        std::string error;
        // The shell sends ffhost's standard output to /dev/full, so what is read back from the
        // child can only be what ffhost writes to its error stream.
        auto shell = ChildProcess::Start({"sh", "-c", "'" FFHOST_PATH "' " + command + " > /dev/full"},
                                         ChildProcess::Direction::FromChildWithErrors, &error);
        ASSERT_TRUE(shell) << error;
        std::string said;
        char chunk[4096];
        // Read returns 0 at the end of the stream; the stream is drained before Finish collects
        // the exit status.
        for (std::size_t got; (got = shell->Read(chunk, sizeof chunk)) > 0;) said.append(chunk, got);
        EXPECT_EQ(shell->Finish(), 1) << command << ": " << said;
        EXPECT_NE(said.find("ffhost: cannot write the standard output"), std::string::npos)
            << command << ": " << said;
    }
}

class VideoFailure : public VideoToolsFolder {};

TEST_F(VideoFailure, ABadEncoderOptionIsRefusedBeforeTheOutputIsTouched) {
    // The existing file is only text; its bytes are all that matter, since the run must stop
    // before it is touched.
    std::ofstream(Path("old.mp4"), std::ios::binary) << "the earlier video";
    const std::vector<char> before = FileBytes(Path("old.mp4"));
    // "-preset fastest" goes through to ffmpeg as an encoder option and is refused; exit code 2 is
    // expected here, where the full-disk failures above end with 1.
    const RunResult replaced = RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "--size", "32x18", "--frames", "2",
                                          "-y", "-preset", "fastest", "-o", Str("old.mp4")});
    EXPECT_EQ(replaced.exitCode, 2) << replaced.output;
    EXPECT_NE(replaced.output.find("ffmpeg refuses the encoder options for '" + Str("old.mp4") + "'"),
              std::string::npos)
        << replaced.output;
    EXPECT_NE(replaced.output.find("fastest"), std::string::npos) << replaced.output;
    EXPECT_NE(replaced.output.find("command: "), std::string::npos) << replaced.output;
    EXPECT_EQ(FileBytes(Path("old.mp4")), before);

    // A fresh output in a folder that does not exist yet, with a pixel format ffmpeg does not
    // know.
    const RunResult fresh = RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "--size", "32x18", "--frames", "2",
                                       "-pix_fmt", "nonesuch", "-o", Str("new/clip.mp4")});
    EXPECT_EQ(fresh.exitCode, 2) << fresh.output;
    EXPECT_FALSE(fs::exists(Path("new"))) << "the output's folder was made for a render that could not start";
    // Path("") is the scratch folder itself: only the file made at the start of the test is in it.
    EXPECT_EQ(Names(Path("")), std::vector<std::string>{"old.mp4"});
}

TEST_F(VideoFailure, APluginCrashLeavesTheEarlierVideoAndNothingOfItsOwn) {
    std::ofstream(Path("clip.mp4"), std::ios::binary) << "the earlier video";
    const std::vector<char> before = FileBytes(Path("clip.mp4"));
    // The fixture plugin crashes while drawing a frame, and ffhost must end with exit code 3.
    const RunResult run = RunFfhost({"render", KindFixture("crashes_in_frame"), "--frames", "5", "--size",
                                     "16x16", "-q", "-y", "-o", Str("clip.mp4")});
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_EQ(FileBytes(Path("clip.mp4")), before);
    // No temporary file of the aborted video is left beside the old one.
    EXPECT_EQ(Names(Path("")), std::vector<std::string>{"clip.mp4"});
}

}  // namespace
}  // namespace ffhost
