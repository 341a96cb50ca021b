// What a render does to files that exist, to odd names and to folders, and what it prints; run
// through the small fixture effect, which starts fast.
#include <algorithm>
#include <fstream>

#include "FfhostRun.h"
#include "PngFile.h"

namespace fs = std::filesystem;

namespace ffhost {
namespace {

// Render puts the render command, the fixture effect and a 32x18 size in front of each test's own
// arguments, so the cases list only what they vary.
class OutputSafety : public ScratchFolder {
protected:
    RunResult Render(std::vector<std::string> extra) {
        std::vector<std::string> args = {"render", FFHOST_FIXTURE_EFFECT, "--size", "32x18"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunFfhost(args);
    }
    // Counts every entry in the folder, files and subfolders alike, so a stray non-frame file
    // changes the count.
    std::size_t FilesIn(const std::string& folder) const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(Path(folder)), fs::directory_iterator()));
    }
    // A 16x8 picture with every byte 255 (white, opaque); the ASSERT here ends only this helper,
    // not the calling test.
    void WritePicture(const std::string& name) const {
        std::string error;
        host::Picture picture = host::Picture::Blank(16, 8);
        std::fill(picture.rgba.begin(), picture.rgba.end(), 255);
        ASSERT_TRUE(host::SavePng(Str(name), picture, &error)) << error;
    }
};

TEST_F(OutputSafety, ExistingFramesAreRefusedKeptOrReplacedWhole) {
    ASSERT_EQ(Render({"--frames", "6", "-q", "-o", Str("out/")}).exitCode, 0);
    ASSERT_EQ(FilesIn("out"), 6u);

    // Without -y or -n, existing frames are refused with exit 2, naming how many exist and the
    // option that allows replacing them.
    const RunResult refused = Render({"--frames", "2", "-o", Str("out/")});
    EXPECT_EQ(refused.exitCode, 2) << refused.output;
    EXPECT_NE(refused.output.find("6 files exist"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("-y (--overwrite)"), std::string::npos) << refused.output;

    // -n keeps the six frames and exits 1.
    const RunResult kept = Render({"--frames", "2", "-n", "-o", Str("out/")});
    EXPECT_EQ(kept.exitCode, 1) << kept.output;
    EXPECT_NE(kept.output.find("-n (--no-overwrite)"), std::string::npos) << kept.output;
    EXPECT_EQ(FilesIn("out"), 6u);

    // Other files in the folder are not frames of a render and stay.
    std::ofstream(Path("out/notes.txt")) << "mine";
    const RunResult replaced = Render({"--frames", "2", "-y", "-q", "-o", Str("out/")});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.output;
    // With -y the six old frames go as a whole: two new frames plus notes.txt make 3 entries, and
    // frame_00002 is absent rather than left over from the first render.
    EXPECT_EQ(FilesIn("out"), 3u);
    EXPECT_TRUE(fs::exists(Path("out/frame_00001.png")));
    EXPECT_FALSE(fs::exists(Path("out/frame_00002.png")));

    // A numbered pattern name is guarded the same way: refused without -y, and with -y the three
    // earlier files leave one.
    ASSERT_EQ(Render({"--frames", "3", "-q", "-o", Str("seq/f_%03d.png")}).exitCode, 0);
    EXPECT_EQ(Render({"--frames", "1", "-q", "-o", Str("seq/f_%03d.png")}).exitCode, 2);
    ASSERT_EQ(Render({"--frames", "1", "-q", "-y", "-o", Str("seq/f_%03d.png")}).exitCode, 0);
    EXPECT_EQ(FilesIn("seq"), 1u);
}

TEST_F(OutputSafety, SingleFilesAndTheInputItself) {
    WritePicture("in.png");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string mention;
    };
    // Each case gets --frames 1 in front; Str("") names the scratch folder itself, so using it as
    // both input and output folder is refused as writing among the input frames.
    const Case cases[] = {
        {{"--input", Str("in.png"), "-o", Str("in.png"), "-y"}, 2, "is the input"},
        {{"--input", Str("in.png"), "-o", Str("x.png"), "--contact-sheet", Str("in.png"), "-y"},
         2,
         "is the input"},
        {{"--input", Str(""), "-o", Str(""), "-y"}, 2, "among the input frames"},
        {{"-o", Str("in.png")}, 2, "'" + Str("in.png") + "' exists: add -y (--overwrite)"},
        {{"--contact-sheet", Str("in.png")}, 2, "exists"},
        {{"-o", Str("in.png"), "-y", "-n"}, 2, "contradict"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--frames", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult run = Render(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.mention), std::string::npos) << run.output;
    }
    // -n on an existing single file exits 1 and leaves its bytes unchanged; -y replaces it with
    // the 32x18 render, whose bytes differ from the 16x8 original.
    const auto before = FileBytes(Path("in.png"));
    EXPECT_EQ(Render({"--frames", "1", "-q", "-o", Str("in.png"), "-n"}).exitCode, 1);
    EXPECT_EQ(FileBytes(Path("in.png")), before);
    EXPECT_EQ(Render({"--frames", "1", "-q", "-o", Str("in.png"), "-y"}).exitCode, 0);
    EXPECT_NE(FileBytes(Path("in.png")), before);
}

TEST_F(OutputSafety, PercentSignsInNamesAreOrdinaryAndJpegIsAStill) {
    // A '%' in a name is not read as a frame pattern: the output is written under its literal
    // name.
    WritePicture("key 100%.png");
    const RunResult png =
        Render({"--input", Str("key 100%.png"), "--frames", "1", "-q", "-o", Str("out 50%.png")});
    EXPECT_EQ(png.exitCode, 0) << png.output;
    EXPECT_TRUE(fs::exists(Path("out 50%.png")));

    // A kept file: the JPEG writer at hand shifts negative integers, which the sanitizers refuse.
    fs::copy_file(ORV_SOURCE_DIR "/tests/ffhost/fixtures/grey-16x8.jpg", Path("photo.jpg"));
    const RunResult jpeg = Render({"--input", Str("photo.jpg"), "--frames", "2", "-o", Str("j/")});
    EXPECT_EQ(jpeg.exitCode, 0) << jpeg.output;
    EXPECT_NE(jpeg.output.find("input: " + Str("photo.jpg") + ": 16x8, opaque"), std::string::npos)
        << jpeg.output;
    // The 16x8 input is 2:1 while 32x18 is 16:9, so the run warns that the size stretches it.
    EXPECT_NE(jpeg.output.find("the input is 16x8; --size 32x18 stretches it to another shape"),
              std::string::npos)
        << jpeg.output;
}

TEST_F(OutputSafety, OnlyTheOutputsOwnFolderIsCreatedAndSaidSo) {
    // Only the output's own folder may be created: with a/b/c/ the parents are missing too, so the
    // run exits 1 and nothing, not even a, is made.
    const RunResult deep = Render({"--frames", "1", "-o", Str("a/b/c/")});
    EXPECT_EQ(deep.exitCode, 1) << deep.output;
    EXPECT_NE(deep.output.find("is not an existing folder"), std::string::npos) << deep.output;
    EXPECT_FALSE(fs::exists(Path("a")));

    const RunResult own = Render({"--frames", "1", "-o", Str("made/last.png")});
    EXPECT_EQ(own.exitCode, 0) << own.output;
    EXPECT_NE(own.output.find("created the folder '" + Str("made") + "'"), std::string::npos) << own.output;
}

TEST_F(OutputSafety, QuietPrintsNothingAndTheSummaryTimesTheRun) {
    // -q prints nothing at all on success.
    const RunResult quiet = Render({"-o", Str("q/"), "--frames", "3", "-q"});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.output, "");

    // Options may come before the plug-in, and the summary ends like ffmpeg's: time and rate.
    const RunResult loud =
        RunFfhost({"render", "--frames", "3", "-s", "32x18", "-o", Str("l/"), FFHOST_FIXTURE_EFFECT});
    EXPECT_EQ(loud.exitCode, 0) << loud.output;
    // With no --input the demo input (960x540, with alpha) is used, and the frame rate defaults to
    // 30 fps.
    EXPECT_NE(loud.output.find("ffhost: input: demo: 960x540, has alpha"), std::string::npos) << loud.output;
    EXPECT_NE(loud.output.find("rendered 3 frames of 32x18 at 30 fps through Host Fixture in "),
              std::string::npos)
        << loud.output;
    EXPECT_NE(loud.output.find(" frames/s)"), std::string::npos) << loud.output;
    // And what each stage cost.
    EXPECT_NE(loud.output.find("  stages: input "), std::string::npos) << loud.output;
    EXPECT_NE(loud.output.find(" s, plug-in "), std::string::npos) << loud.output;
}

TEST_F(OutputSafety, ShortInputIsNamedInTheSummary) {
    fs::create_directories(Path("in"));
    // Three PNGs named 1, 2 and 10; asking for 9 frames still exits 0, and the summary names the
    // shortfall.
    for (const char* name : {"in/1.png", "in/2.png", "in/10.png"}) WritePicture(name);
    const RunResult run = Render({"--input", Str("in"), "--frames", "9", "-o", Str("out/")});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("the input ended after 3 frames; 9 were asked"), std::string::npos)
        << run.output;
}

}  // namespace
}  // namespace ffhost
