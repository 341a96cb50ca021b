// Renders through the real plug-in with the ffhost command: what lands on disk.
#include <algorithm>

#include "ContactSheet.h"
#include "DemoScene.h"
#include "FfhostRun.h"
#include "PngFile.h"

namespace fs = std::filesystem;

namespace ffhost {
namespace {

class Render : public ScratchFolder {};

// The names are sorted because directory_iterator gives no fixed order, so the front and back
// checks and the comparison of the two folders depend on sorting.
std::vector<std::string> FramesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Render, DemoFramesKeepTheirAlpha) {
    const RunResult run =
        RunFfhost({"render", PluginPath(), "--frames", "6", "--size", "160x90", "--output", Str("frames")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // A 6-frame render at 160x90 must report its frame count and size and write frames named
    // frame_00000 to frame_00005.
    EXPECT_NE(run.output.find("rendered 6 frames of 160x90"), std::string::npos) << run.output;
    // Not a terminal: plain progress lines.
    EXPECT_NE(run.output.find("frame 6/6 (100%)"), std::string::npos) << run.output;
    const std::vector<std::string> names = FramesIn(Path("frames"));
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names.front(), "frame_00000.png");
    EXPECT_EQ(names.back(), "frame_00005.png");
    for (const std::string& name : names) {
        // PNG colour type 6 is truecolour with alpha.
        EXPECT_EQ(PngColourType(Path("frames") / name), 6) << name << " is not RGBA";
        const host::Picture frame = ReadPng(Path("frames") / name);
        ASSERT_EQ(frame.width, 160u);
        ASSERT_EQ(frame.height, 90u);
        int transparent = 0, visible = 0;
        // Each pixel counts as transparent if its alpha byte is 0 and as visible otherwise. More
        // than 7200 transparent pixels, half of 160x90, are needed.
        for (std::size_t i = 3; i < frame.rgba.size(); i += 4) (frame.rgba[i] == 0 ? transparent : visible)++;
        // The effect stays on the keyed person: the background keeps alpha 0.
        EXPECT_GT(transparent, 160 * 90 / 2) << name;
        EXPECT_GT(visible, 0) << name;
    }
}

// Two renders with the same arguments, one into a and one into b, must give the same file names
// and the same bytes.
TEST_F(Render, TwoRendersAreIdenticalByteForByte) {
    const std::vector<std::string> common = {"render", PluginPath(), "--frames", "8",           "--size",
                                             "128x72", "-q",         "--param",  "Flow_Speed=2"};
    for (const char* folder : {"a", "b"}) {
        std::vector<std::string> args = common;
        args.insert(args.end(), {"--output", Str(folder)});
        const RunResult run = RunFfhost(args);
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    const std::vector<std::string> names = FramesIn(Path("a"));
    ASSERT_EQ(names.size(), 8u);
    ASSERT_EQ(names, FramesIn(Path("b")));
    for (const std::string& name : names) {
        EXPECT_EQ(FileBytes(Path("a") / name), FileBytes(Path("b") / name)) << name;
    }
    // The frames move: a render is not one picture repeated.
    EXPECT_NE(FileBytes(Path("a") / names.front()), FileBytes(Path("a") / names.back()));
}

TEST_F(Render, ContactSheetAndLastFrame) {
    const RunResult run =
        RunFfhost({"render", PluginPath(), "--frames", "10", "--size", "120x68", "--output", Str("last.png"),
                   "--contact-sheet", Str("sheet.png"), "--sheet-columns", "3", "--sheet-tiles", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("contact sheet: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("(5 frames, 3 x 2 grid)"), std::string::npos) << run.output;
    const host::Picture last = ReadPng(Path("last.png"));
    EXPECT_EQ(last.width, 120u);
    EXPECT_EQ(last.height, 68u);

    SheetLayout layout;
    std::string error;
    // PlanSheet, called with the render's own numbers, gives the size the written sheet must have.
    ASSERT_TRUE(PlanSheet(10, 120, 68, 3, 5, &layout, &error));
    const host::Picture sheet = ReadPng(Path("sheet.png"));
    EXPECT_EQ(sheet.width, layout.width);
    EXPECT_EQ(sheet.height, layout.height);
    // Over the default checkerboard the sheet is opaque.
    for (std::size_t i = 3; i < sheet.rgba.size(); i += 4) ASSERT_EQ(sheet.rgba[i], 255);
}

TEST_F(Render, PictureAndSequenceInputs) {
    // Two pictures of the demo written as files, then fed back as a still and as a sequence.
    DemoScene scene(96, 64);
    // Draws the scene at times 0, 0.5 and 1.0 into shot_1.png, shot_2.png and shot_3.png.
    for (int i = 0; i < 3; ++i) {
        host::Picture picture = host::Picture::Blank(96, 64);
        ASSERT_TRUE(scene.Draw(i * 0.5, picture.rgba.data()));
        std::string error;
        fs::create_directories(Path("in"));
        ASSERT_TRUE(host::SavePng(Str("in/shot_" + std::to_string(i + 1) + ".png"), picture, &error))
            << error;
    }
    const RunResult still = RunFfhost({"render", PluginPath(), "--input", Str("in/shot_1.png"), "--frames",
                                       "2", "-q", "--output", Str("still.png")});
    ASSERT_EQ(still.exitCode, 0) << still.output;
    // Without --size the output takes the input's 96-pixel width.
    EXPECT_EQ(ReadPng(Path("still.png")).width, 96u);  // the input's size by default

    // A %d pattern reads the numbered shots in turn and a %03d output numbers from 000. With no
    // --frames the render stops when the three inputs run out.
    const RunResult sequence = RunFfhost({"render", PluginPath(), "--input", Str("in/shot_%d.png"), "--size",
                                          "48x32", "-q", "--output", Str("seq/%03d.png")});
    ASSERT_EQ(sequence.exitCode, 0) << sequence.output;
    EXPECT_EQ(FramesIn(Path("seq")), (std::vector<std::string>{"000.png", "001.png", "002.png"}));
    EXPECT_EQ(ReadPng(Path("seq/002.png")).height, 32u);

    const RunResult folder = RunFfhost(
        {"render", PluginPath(), "--input", Str("in"), "--frames", "9", "--output", Str("fromfolder")});
    ASSERT_EQ(folder.exitCode, 0) << folder.output;
    // Asking for 9 frames from a 3-file folder writes 3 frames and reports the shortfall, and the
    // exit code is still 0.
    EXPECT_NE(folder.output.find("the input ended after 3 frames; 9 were asked"), std::string::npos)
        << folder.output;
    EXPECT_EQ(FramesIn(Path("fromfolder")).size(), 3u);
}

}  // namespace
}  // namespace ffhost
