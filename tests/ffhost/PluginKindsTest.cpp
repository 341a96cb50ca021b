// ffhost on plug-ins that are not effects like ours: a source, a mixer, one whose event lets an
// option escape, one that crashes on a null pointer, one that never loads GL functions itself,
// one that hangs and one that crashes in a frame. Each goes through info, render, bench and
// validate as a user would run them.
#include <fstream>

#include "FfhostRun.h"
#include "PngFile.h"

namespace fs = std::filesystem;

namespace ffhost {
namespace {

// One colour, opaque, written as a PNG for --input.
void WriteColour(const fs::path& path, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // Each pixel is four bytes, so each step of 4 sets one pixel of the 16x8 picture to the colour
    // with alpha 255.
    host::Picture picture = host::Picture::Blank(16, 8);
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = red;
        picture.rgba[i + 1] = green;
        picture.rgba[i + 2] = blue;
        picture.rgba[i + 3] = 255;
    }
    std::string error;
    // An ASSERT in a void helper returns only from the helper on failure, so the calling test goes
    // on and fails later on the missing file.
    ASSERT_TRUE(host::SavePng(path.string(), picture, &error)) << error;
}

// An empty part always matches, because find of an empty string returns 0.
bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One row of the table below. validateExit is checked against both the exit code and the "failed"
// total of the single-check JSON run, so each row with an exit of 1 expects exactly one failing
// check.
struct KindCase {
    std::string kind;
    std::string info;              // a line `info` prints
    int validateExit;              // 0 when nothing fails
    std::string validateLine;      // the start of the check line that is not PASS, or the totals
    std::string validateEvidence;  // what that check says
    std::string validateCheck;     // the check that says it, run alone for the JSON
};

class PluginKinds : public ScratchFolder, public testing::WithParamInterface<KindCase> {};

TEST_P(PluginKinds, RunThroughInfoRenderBenchAndValidate) {
    const KindCase& c = GetParam();
    const std::string plugin = KindFixture(c.kind);

    // Runs info and expects the case's line in its output, with an exit code of 0.
    const RunResult info = RunFfhost({"info", plugin}, false);
    EXPECT_EQ(info.exitCode, 0) << info.output;
    EXPECT_TRUE(Holds(info.output, c.info)) << info.output;

    const RunResult render =
        RunFfhost({"render", plugin, "--frames", "3", "--size", "32x16", "-o", Str("frames")});
    EXPECT_EQ(render.exitCode, 0) << render.output;
    // Frames are numbered from 0, so frame_00002.png is the third and last of the three asked for.
    EXPECT_TRUE(fs::exists(Path("frames") / "frame_00002.png")) << render.output;

    const RunResult bench = RunFfhost({"bench", plugin, "--frames", "1", "--size", "32x16"});
    EXPECT_EQ(bench.exitCode, 0) << bench.output;

    const RunResult validate = RunFfhost({"validate", plugin}, false);
    EXPECT_EQ(validate.exitCode, c.validateExit) << validate.output;
    // The leading newline makes the expected text begin a line, rather than match inside another
    // check's text.
    EXPECT_TRUE(Holds(validate.output, "\n" + c.validateLine)) << validate.output;
    EXPECT_TRUE(Holds(validate.output, c.validateEvidence)) << validate.output;

    // Runs validate again with only the case's own check, this time as JSON.
    const RunResult json = RunFfhost({"validate", "--json", "--only", c.validateCheck, plugin}, false);
    EXPECT_EQ(json.exitCode, c.validateExit) << json.output;
    // rfind with position 0 returns 0 only if the output starts with "{\n", so no log line may
    // come before the JSON.
    EXPECT_EQ(json.output.rfind("{\n", 0), 0u) << json.output;
    // The failed total must be the last field, followed by the closing brace and a newline, which
    // shows the JSON was written to its end.
    EXPECT_TRUE(Holds(json.output, "\"failed\": " + std::to_string(c.validateExit) + "\n}\n")) << json.output;
    EXPECT_TRUE(Holds(json.output, c.validateEvidence)) << json.output;
}

// The name generator uses kind as each test's name, so every kind must be unique and made of
// letters, digits and underscores. The null_crash and no_glew rows expect a crash reported as a
// WARN line with an exit code of 0, and the events row is the only failing one.
INSTANTIATE_TEST_SUITE_P(
    Table, PluginKinds,
    testing::Values(
        KindCase{"source", "inputs: none (code 10: minimum 0, maximum 0)", 0,
                 "24 passed, 0 warnings, 0 failed", "display names within maxToWrite", "display-names"},
        KindCase{"mixer", "inputs: 2 (code 10: minimum 2, maximum 2)", 0, "24 passed, 0 warnings, 0 failed",
                 "state as the host left it after each GL call", "lifecycle"},
        KindCase{
            "events", "2   Shuffle       Shuffle Now   event", 1, "FAIL  event parameters pressed",
            "after pressing parameter 2 'Shuffle': option parameter 1 'Leak' holds 7, none of its options "
            "(0 .. 3)",
            "events"},
        KindCase{"null_crash", "inputs: 1 (code 10: minimum 1, maximum 1)", 0,
                 "WARN  null pointers as inputs",
                 "crashed (SIGSEGV, an invalid memory access) during code 8 (set parameter)", "null-inputs"},
        // On Linux a plug-in shares the system's GLEW with its host: relying on the host's is a
        // warning, and the advice names what glewInit returns on an EGL context.
        KindCase{"no_glew", "type effect", 0, "WARN  GL functions loaded by the plug-in itself",
                 "crashed (SIGSEGV, an invalid memory access) during code 18 (instantiate GL)", "glew"},
        KindCase{"millisecond_clock", "type effect", 0, "24 passed, 0 warnings, 0 failed",
                 "no GL objects alive", "gl-objects"}),
    [](const testing::TestParamInfo<KindCase>& info) { return info.param.kind; });

// A plain fixture for the single tests below, sharing the scratch folder.
class Kinds : public ScratchFolder {};

TEST_F(Kinds, MixerDrawsItsTwoInputsAndTheDefaultSecondIsNamed) {
    WriteColour(Path("blue.png"), 0, 0, 255);
    WriteColour(Path("red.png"), 255, 0, 0);
    // Both inputs are 16x8 and no --size is given, so the output is expected at 16 pixels wide.
    const RunResult run = RunFfhost({"render", KindFixture("mixer"), "--input", Str("blue.png"), "--input2",
                                     Str("red.png"), "--frames", "1", "-o", Str("mix.png")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Holds(run.output, "input 2: " + Str("red.png"))) << run.output;
    const host::Picture mix = ReadPng(Path("mix.png"));
    ASSERT_EQ(mix.width, 16u);
    const std::uint8_t* left = mix.Pixel(2, 4);
    const std::uint8_t* right = mix.Pixel(13, 4);
    // Pixel (2, 4) must match the first input, blue, and pixel (13, 4) the second, red.
    EXPECT_EQ(std::vector<int>(left, left + 4), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(std::vector<int>(right, right + 4), (std::vector<int>{255, 0, 0, 255}));

    // Without --input2 the second input falls back to the default, and the output must name it.
    const RunResult byDefault =
        RunFfhost({"render", KindFixture("mixer"), "--frames", "1", "--size", "32x16", "-o", Str("d.png")});
    ASSERT_EQ(byDefault.exitCode, 0) << byDefault.output;
    EXPECT_TRUE(
        Holds(byDefault.output, "input 2: demo: 960x540, has alpha (the default; --input2 gives another)"))
        << byDefault.output;
}

TEST_F(Kinds, SourceDrawsWithoutInputAndItsThumbnailIsWritten) {
    // Renders the source at 8x8 with Gain=1. The last frame's centre is expected to read 128 in
    // red, within 1, and to be fully opaque.
    const RunResult run = RunFfhost({"render", KindFixture("source"), "--frames", "2", "--size", "8x8",
                                     "--param", "Gain=1", "-o", Str("s.png")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Holds(run.output, "input: none (the plug-in is a source)")) << run.output;
    const host::Picture picture = ReadPng(Path("s.png"));
    const std::uint8_t* pixel = picture.Pixel(4, 4);
    EXPECT_NEAR(pixel[0], 128, 1);
    EXPECT_EQ(pixel[3], 255);

    // info with --thumbnail writes the plug-in's thumbnail to a PNG and prints its size.
    const RunResult info = RunFfhost({"info", KindFixture("source"), "--thumbnail", Str("thumb.png")});
    ASSERT_EQ(info.exitCode, 0) << info.output;
    EXPECT_TRUE(Holds(info.output, "thumbnail: 8x4")) << info.output;
    EXPECT_TRUE(Holds(info.output, "short name: HFix")) << info.output;
    const host::Picture thumbnail = ReadPng(Path("thumb.png"));
    ASSERT_EQ(thumbnail.width, 8u);
    ASSERT_EQ(thumbnail.height, 4u);
    // The plug-in's top row is opaque, pure red at its left end; the rows below half transparent.
    const std::uint8_t* topLeft = thumbnail.Pixel(0, 3);
    // The top row is read at y = 3, the last of the 4 rows, and a lower row at y = 0.
    EXPECT_EQ(std::vector<int>(topLeft, topLeft + 4), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(thumbnail.Pixel(0, 0)[3], 128);

    const RunResult none = RunFfhost({"info", KindFixture("mixer"), "--thumbnail", Str("none.png")});
    // Asking for a thumbnail from a plug-in that has none is an error, with exit code 1.
    EXPECT_EQ(none.exitCode, 1) << none.output;
    EXPECT_TRUE(Holds(none.output, "--thumbnail: the plug-in has no thumbnail")) << none.output;
}

TEST_F(Kinds, QuietKeepsThePluginLogQuiet) {
    const std::vector<std::string> args = {"render", KindFixture("source"), "--frames", "1",
                                           "-o",     Str("q.png")};
    const RunResult loud = RunFfhost(args);
    // Without flags the plug-in's own log lines reach the output, prefixed "[plug-in]".
    EXPECT_TRUE(Holds(loud.output, "[plug-in] source instantiated")) << loud.output;
    std::vector<std::string> quietArgs = args;
    quietArgs.insert(quietArgs.end(), {"-q", "-y"});
    const RunResult quiet = RunFfhost(quietArgs);
    EXPECT_EQ(quiet.exitCode, 0) << quiet.output;
    // With -q and -y the whole output, the plug-in's lines included, must be empty.
    EXPECT_EQ(quiet.output, "");
}

TEST_F(Kinds, CrashInRenderOrBenchNamesTheCallAndTheFrame) {
    const std::string line =
        "ffhost: crashed (SIGSEGV, an invalid memory access) during code 17 (process OpenGL), frame 2\n";
    const RunResult render = RunFfhost({"render", KindFixture("crashes_in_frame"), "--frames", "5", "--size",
                                        "16x16", "-q", "-o", Str("c/")});
    EXPECT_EQ(render.exitCode, 3) << render.output;
    // With -q the crash line must be the render's only output, and it names the call and the
    // frame. Render must exit with code 3.
    EXPECT_EQ(render.output, line);
    const RunResult bench = RunFfhost({"bench", KindFixture("crashes_in_frame"), "--size", "16x16"});
    EXPECT_EQ(bench.exitCode, 3) << bench.output;
    // bench runs without -q, so the same line only has to appear somewhere in its output.
    EXPECT_TRUE(Holds(bench.output, line)) << bench.output;
}

TEST_F(Kinds, HangingCheckFailsByItselfAndTheJsonIsWhole) {
    // A 2 s timeout keeps the hanging plug-in from stalling the run, and the "hung for 2 s"
    // evidence quotes that value.
    const RunResult run = RunFfhost({"validate", "--json", "--timeout", "2", "--only",
                                     "lifecycle,frame-time,null-inputs", KindFixture("hangs")},
                                    false);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(Holds(run.output, "{\"id\": \"lifecycle\", \"title\": ")) << run.output;
    EXPECT_TRUE(Holds(run.output,
                      "\"result\": \"FAIL\", \"evidence\": [\"hung for 2 s during code 17 "
                      "(process OpenGL), frame 0\"]"))
        << run.output;
    // The checks that make no frame still run, and pass.
    EXPECT_TRUE(Holds(run.output,
                      "{\"id\": \"null-inputs\", \"title\": \"null pointers as inputs answered with "
                      "FF_FAIL (hosts never send them)\", \"result\": \"PASS\""))
        << run.output;
    // Two of the three checks fail, yet the exit code is 1, so the exit code is not the number of
    // failures.
    EXPECT_TRUE(Holds(run.output, "\"failed\": 2\n}\n")) << run.output;
}

TEST_F(Kinds, FailedRenderRemovesTheFolderItMade) {
    fs::create_directories(Path("in"));
    WriteColour(Path("in") / "0.png", 10, 20, 30);
    // The second input is not a PNG, so reading the input folder fails part way through the
    // render.
    std::ofstream(Path("in") / "1.png") << "not a picture";
    const RunResult run = RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "--input", Str("in") + "/", "--size",
                                     "16x8", "-o", Str("made") + "/"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(Holds(run.output, "removed the folder")) << run.output;
    // The render created "made/" and must delete it after failing, not leave it behind half full.
    EXPECT_FALSE(fs::exists(Path("made"))) << run.output;
}

// Hosts send code 20 in milliseconds: at frame 15 of 30 fps, 500 ms, which this fixture draws as
// grey 0.5; sent in seconds, the same frame reads as 0.5 ms and draws nearly black.
TEST_F(Kinds, ClockInMillisecondsDrawsTheFractionOfTheSecond) {
    // With 16 frames the last one, frame 15, is the picture written to t.png.
    const RunResult run = RunFfhost({"render", KindFixture("millisecond_clock"), "--frames", "16", "--fps",
                                     "30", "--size", "8x8", "-o", Str("t.png")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NEAR(ReadPng(Path("t.png")).Pixel(4, 4)[0], 128, 2);
    const RunResult inSeconds =
        RunFfhost({"render", KindFixture("millisecond_clock"), "--frames", "16", "--fps", "30", "--size",
                   "8x8", "--host-time", "seconds", "-o", Str("s.png")});
    ASSERT_EQ(inSeconds.exitCode, 0) << inSeconds.output;
    // --host-time seconds sends the same frame's time in seconds, and its red must stay below 4.
    EXPECT_LT(ReadPng(Path("s.png")).Pixel(4, 4)[0], 4);
}

}  // namespace
}  // namespace ffhost
