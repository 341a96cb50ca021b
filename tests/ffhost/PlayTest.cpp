// `ffhost play` run as a process on a private X display, driven by scripts of timed actions:
// its frames against render's, parameter changes, keys, the window itself, and reloading.
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <thread>

#include "Backdrop.h"
#include "FfhostRun.h"
#include "PlayWindow.h"
#include "PngFile.h"
#include "PrivateDisplay.h"
#include "System.h"

namespace fs = std::filesystem;

namespace ffhost {
namespace {

const testing::Environment* const kDisplay = testing::AddGlobalTestEnvironment(new PrivateDisplay);

class Play : public ScratchFolder {
protected:
    std::string Script(const std::string& text) {
        std::ofstream(Path("script.txt")) << text;
        return Str("script.txt");
    }

    // A picture of one premultiplied colour, opaque unless asked, as a still input.
    std::string StillInput(std::uint32_t width, std::uint32_t height,
                           std::array<std::uint8_t, 4> pixel = {200, 120, 60, 255},
                           const std::string& name = "input.png") {
        host::Picture picture = host::Picture::Blank(width, height);
        for (std::size_t i = 0; i < picture.rgba.size(); i += 4)
            std::copy(pixel.begin(), pixel.end(), picture.rgba.begin() + i);
        std::string error;
        EXPECT_TRUE(host::SavePng(Str(name), picture, &error)) << error;
        return Str(name);
    }
};

// The fixture draws its input times Gain (and times the build's own scale), clamped.
std::uint8_t Scaled(std::uint8_t value, double gain) {
    return static_cast<std::uint8_t>(std::min(255.0, std::round(value * gain)));
}

void ExpectEveryPixel(const host::Picture& picture, double gain, const char* what) {
    ASSERT_FALSE(picture.rgba.empty()) << what;
    const std::uint8_t expected[4] = {Scaled(200, gain), Scaled(120, gain), Scaled(60, gain),
                                      Scaled(255, gain)};
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(picture.rgba[c], expected[c], 1) << what << ", channel " << c << ", gain " << gain;
    EXPECT_TRUE(std::equal(picture.rgba.begin(), picture.rgba.begin() + 4, picture.rgba.end() - 4))
        << what << ": not one colour";
}

// The window shows `frame` at its own size over the checker, left of the panel, flattened exactly
// as render flattens video.
void ExpectWindowShows(const host::Picture& window, const host::Picture& frame) {
    ASSERT_GT(window.width, frame.width);
    std::vector<std::uint8_t> backdrop(frame.rgba.size());
    BackdropBgra(Background{}, frame.width, frame.height, backdrop.data());
    std::vector<std::uint8_t> shown(std::size_t(frame.width) * frame.height * 3);
    FlattenToRGB(frame, backdrop.data(), shown.data());
    const std::uint32_t top = (window.height - frame.height) / 2;  // rows of the window from its top
    int differences = 0;
    for (std::uint32_t row = 0; row < frame.height; ++row) {
        for (std::uint32_t x = 0; x < frame.width; ++x) {
            const std::uint8_t* pixel = window.Pixel(x, window.height - 1 - top - (frame.height - 1 - row));
            const std::uint8_t* expected = &shown[(std::size_t(row) * frame.width + x) * 3];
            differences += !std::equal(expected, expected + 3, pixel);
        }
    }
    EXPECT_EQ(differences, 0);
    // Past the picture's right edge lies the panel, not more picture.
    const std::uint8_t* panel = window.Pixel(frame.width + kPanelWidth / 2, window.height / 2);
    const std::uint8_t* edge = &shown[(std::size_t(frame.height / 2) * frame.width + frame.width - 1) * 3];
    EXPECT_FALSE(std::equal(edge, edge + 3, panel));
}

void WaitForFile(const fs::path& path) {
    for (int i = 0; i < 1200 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST_F(Play, SavedFramesEqualRendersFramesForTheSameParametersAndTimes) {
    const std::vector<std::string> common = {PluginPath(),   "--size",  "160x90",        "--param",
                                             "Palette=Fire", "--param", "Line Width=0.8"};
    std::vector<std::string> render = {"render", "--frames", "6", "-o", Str("render/")};
    render.insert(render.end(), common.begin(), common.end());
    ASSERT_EQ(RunFfhost(render).exitCode, 0);
    std::vector<std::string> play = {"play", "--fast", "--script",
                                     Script("0 save " + Str("p0.png") + "\n2 save " + Str("p2.png") +
                                            "\n5 save " + Str("p5.png") + "\n5 quit\n")};
    play.insert(play.end(), common.begin(), common.end());
    const RunResult run = RunFfhost(play);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* frame : {"0", "2", "5"}) {
        EXPECT_EQ(FileBytes(Path(std::string("p") + frame + ".png")),
                  FileBytes(Path(std::string("render/frame_0000") + frame + ".png")))
            << "frame " << frame;
    }
}

TEST_F(Play, AParameterChangeShowsOnTheNextFrameAndInTheWindow) {
    const RunResult run =
        RunFfhost({"play", FFHOST_FIXTURE_EFFECT, "--fast", "--input", StillInput(64, 48), "--script",
                   Script("2 save " + Str("before.png") + "\n2 param Gain=0.5\n3 save " + Str("after.png") +
                          "\n3 screenshot " + Str("window.png") + "\n4 quit\n")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ExpectEveryPixel(ReadPng(Path("before.png")), 1.0, "the frame of the change");
    const host::Picture after = ReadPng(Path("after.png"));
    ExpectEveryPixel(after, 0.5, "the next frame");

    ExpectWindowShows(ReadPng(Path("window.png")), after);
}

// Section times take the plug-in's context in the middle of the window's frame; the window
// still draws that frame.
TEST_F(Play, TurningSectionTimesOnLeavesTheWindowDrawing) {
    const RunResult run =
        RunFfhost({"play", FFHOST_FIXTURE_EFFECT, "--fast", "--input", StillInput(64, 48), "--script",
                   Script("1 key t\n1 save " + Str("frame.png") + "\n1 screenshot " + Str("window.png") +
                          "\n2 key t\n3 quit\n")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ExpectWindowShows(ReadPng(Path("window.png")), ReadPng(Path("frame.png")));
}

// The panel's pixels, right of the picture.
std::vector<std::uint8_t> PanelStrip(const host::Picture& window) {
    std::vector<std::uint8_t> strip;
    for (std::uint32_t y = 0; y < window.height; ++y) {
        const std::uint8_t* row = window.Pixel(window.width - kPanelWidth, y);
        strip.insert(strip.end(), row, row + kPanelWidth * 4);
    }
    return strip;
}

// The panel is shown again from a kept copy while nothing in it changes; a change made on the way
// must show as if it had been there from the start.
TEST_F(Play, ThePanelShowsAChangeAsIfItHadAlwaysBeenSo) {
    const std::string input = StillInput(64, 48);
    const RunResult changed =
        RunFfhost({"play", FFHOST_FIXTURE_EFFECT, "--fast", "--input", input, "--script",
                   Script("1 screenshot " + Str("before.png") + "\n2 param Gain=0.5\n4 screenshot " +
                          Str("after.png") + "\n4 quit\n")});
    ASSERT_EQ(changed.exitCode, 0) << changed.output;
    const RunResult fresh =
        RunFfhost({"play", FFHOST_FIXTURE_EFFECT, "--fast", "--input", input, "--param", "Gain=0.5",
                   "--script", Script("4 screenshot " + Str("fresh.png") + "\n4 quit\n")});
    ASSERT_EQ(fresh.exitCode, 0) << fresh.output;
    const std::vector<std::uint8_t> after = PanelStrip(ReadPng(Path("after.png")));
    EXPECT_NE(PanelStrip(ReadPng(Path("before.png"))), after);
    EXPECT_EQ(PanelStrip(ReadPng(Path("fresh.png"))), after);
}

// The mixer fixture draws its first input on the left half and its second on the right.
TEST_F(Play, AMixerGetsBothInputs) {
    const std::string blue = StillInput(16, 8, {0, 0, 255, 255}, "blue.png");
    const std::string red = StillInput(16, 8, {255, 0, 0, 255}, "red.png");
    const RunResult run = RunFfhost({"play", KindFixture("mixer"), "--fast", "--input", blue, "--input2", red,
                                     "--script", Script("1 save " + Str("mix.png") + "\n1 quit\n")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const host::Picture mix = ReadPng(Path("mix.png"));
    ASSERT_EQ(mix.width, 16u);
    EXPECT_EQ(std::vector<int>(mix.Pixel(2, 4), mix.Pixel(2, 4) + 4), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(std::vector<int>(mix.Pixel(13, 4), mix.Pixel(13, 4) + 4), (std::vector<int>{255, 0, 0, 255}));
}

// A half-transparent input, so that the input behind the effect changes the frame.
TEST_F(Play, TheInputBehindTheEffectGivesRendersFrame) {
    const std::string input = StillInput(24, 16, {100, 60, 30, 128});
    const std::vector<std::string> common = {FFHOST_FIXTURE_EFFECT, "--input", input, "--param", "Gain=0.5"};
    std::vector<std::string> render = {"render", "--frames", "2",          "--background",
                                       "input",  "-o",       Str("under/")};
    std::vector<std::string> plain = {"render", "--frames", "2", "-o", Str("plain/")};
    std::vector<std::string> play = {"play",  "--fast",   "--background",
                                     "input", "--script", Script("1 save " + Str("p1.png") + "\n1 quit\n")};
    for (auto* args : {&render, &plain, &play}) {
        args->insert(args->begin() + 1, common.begin(), common.end());
        const RunResult run = RunFfhost(*args);
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    EXPECT_EQ(FileBytes(Path("p1.png")), FileBytes(Path("under/frame_00001.png")));
    EXPECT_NE(FileBytes(Path("p1.png")), FileBytes(Path("plain/frame_00001.png")));
}

TEST_F(Play, KeysPauseStepAndRestartTime) {
    ASSERT_EQ(
        RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "--size", "96x54", "--frames", "3", "-o", Str("render/")})
            .exitCode,
        0);
    // Frames drawn per window frame: 0, 1 (pause), 1, 1 (step on), 2 (step back), 1 (restart), 0.
    const RunResult run =
        RunFfhost({"play", FFHOST_FIXTURE_EFFECT, "--fast", "--size", "96x54", "--script",
                   Script("1 key space\n3 save " + Str("paused.png") + "\n3 key right\n4 save " +
                          Str("stepped.png") + "\n4 key left\n5 save " + Str("back.png") +
                          "\n5 key r\n6 save " + Str("restarted.png") + "\n6 quit\n")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(FileBytes(Path("paused.png")), FileBytes(Path("render/frame_00001.png")));
    EXPECT_EQ(FileBytes(Path("stepped.png")), FileBytes(Path("render/frame_00002.png")));
    EXPECT_EQ(FileBytes(Path("back.png")), FileBytes(Path("render/frame_00001.png")));
    EXPECT_EQ(FileBytes(Path("restarted.png")), FileBytes(Path("render/frame_00000.png")));
}

// A clip's decoder only runs forwards; pausing must not let the clip run on, and stepping back
// must show the frame before.
TEST_F(Play, PausingAndSteppingAClipShowRendersFrames) {
    if (FindProgram("ffmpeg").empty() || FindProgram("ffprobe").empty()) GTEST_SKIP() << "needs ffmpeg";
    std::string error;
    auto ffmpeg =
        ChildProcess::Start({"ffmpeg", "-v", "error", "-nostdin", "-f", "lavfi", "-i",
                             "testsrc=size=64x36:rate=25:duration=1", "-c:v", "libx264", Str("clip.mp4")},
                            ChildProcess::Direction::ToChild, &error);
    ASSERT_TRUE(ffmpeg) << error;
    ASSERT_EQ(ffmpeg->Finish(), 0);
    ASSERT_EQ(RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "-i", Str("clip.mp4"), "--frames", "3", "-o",
                         Str("render/")})
                  .exitCode,
              0);
    // Frames drawn per window frame: 0, 1 (pause), 1, 1 (step back), 0 (step on), 1 (step on), 2.
    const RunResult run = RunFfhost(
        {"play", FFHOST_FIXTURE_EFFECT, "--fast", "-i", Str("clip.mp4"), "--script",
         Script("1 key space\n3 save " + Str("paused.png") + "\n3 key left\n4 save " + Str("back.png") +
                "\n4 key right\n5 key right\n6 save " + Str("on.png") + "\n6 quit\n")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(FileBytes(Path("paused.png")), FileBytes(Path("render/frame_00001.png")));
    EXPECT_EQ(FileBytes(Path("back.png")), FileBytes(Path("render/frame_00000.png")));
    EXPECT_EQ(FileBytes(Path("on.png")), FileBytes(Path("render/frame_00002.png")));
}

// The library is replaced while the window is open: first by a rebuild that draws at half the
// gain, then by a build that cannot start. The parameter set before survives the rebuild; the
// broken build is reported and the last good one keeps drawing.
TEST_F(Play, ARebuiltPluginIsPickedUpKeepingItsParametersAndABrokenOneIsNot) {
    const fs::path plugin = Path("Plugin.so");
    fs::copy_file(FFHOST_FIXTURE_EFFECT, plugin);
    RunResult run;
    std::thread player([&] {
        run = RunFfhost(
            {"play", plugin.string(), "--fast", "--input", StillInput(32, 32), "--script",
             Script("0 param Gain=0.6\n1 save " + Str("before.png") + "\n2 wait-reload\n3 save " +
                    Str("rebuilt.png") + "\n4 wait-reload\n5 save " + Str("broken.png") + "\n5 quit\n")});
    });
    WaitForFile(Path("before.png"));
    fs::copy_file(FFHOST_REBUILT_FIXTURE, plugin, fs::copy_options::overwrite_existing);
    WaitForFile(Path("rebuilt.png"));
    fs::copy_file(FFHOST_FAILING_FIXTURE, plugin, fs::copy_options::overwrite_existing);
    player.join();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ExpectEveryPixel(ReadPng(Path("before.png")), 0.6, "before the rebuild");
    ExpectEveryPixel(ReadPng(Path("rebuilt.png")), 0.3, "the rebuild with the kept Gain");
    ExpectEveryPixel(ReadPng(Path("broken.png")), 0.3, "the last good build after a broken one");
    EXPECT_NE(run.output.find("reloaded " + plugin.string()), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("reload failed"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("fixture compile failure"), std::string::npos) << run.output;
}

// An input at 1000 frames a second outruns any plug-in, so every frame of the window comes late.
// The quit key still reaches it, through the X server as a person's would, and the frames the
// window could not draw in time are dropped to keep the input's time, and said.
TEST_F(Play, APlugInSlowerThanTheInputStillAnswersItsKeysAndDropsFrames) {
    std::string error;
    auto player = ChildProcess::Start(
        {FFHOST_PATH, "play", FFHOST_FIXTURE_EFFECT, "--input", StillInput(320, 180), "--fps", "1000"},
        ChildProcess::Direction::FromChildWithErrors, &error);
    ASSERT_TRUE(player) << error;
    const std::vector<std::string> findWindow = {"xdotool", "search", "--sync", "--name", "ffhost play"};
    RunProgram(findWindow);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // frames come late meanwhile
    // The key goes to the window itself. xdotool's own result does not count: play may be gone
    // before the key is released, which xdotool calls a failure.
    std::vector<std::string> pressQuit = findWindow;
    pressQuit.insert(pressQuit.end(), {"key", "--window", "%1", "q"});
    RunProgram(pressQuit);
    std::string output;
    auto reading = std::async(std::launch::async, [&] {
        char chunk[4096];
        for (std::size_t got; (got = player->Read(chunk, sizeof chunk)) > 0;) output.append(chunk, got);
    });
    const bool ended = reading.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!ended) player->Kill();
    reading.wait();
    // A build that polls only while waiting for a frame to be due never answers it.
    ASSERT_TRUE(ended) << "play never answered its quit key";
    EXPECT_EQ(player->Finish(), 0) << output;
    EXPECT_NE(output.find("frames dropped to keep the input's time"), std::string::npos) << output;
}

// A script is checked whole before the first frame: a parameter that is not the plug-in's on its
// last line stops play before the first line's save has run.
TEST_F(Play, AScriptsLastLineIsCheckedBeforeItsFirstRuns) {
    std::string script = "0 save " + Str("first.png") + "\n";
    for (int tick = 1; tick < 31; ++tick) script += std::to_string(tick) + " param Gain=0.5\n";
    script += "31 param \"Gain=abc\"\n32 quit\n";
    const RunResult run = RunFfhost({"play", FFHOST_FIXTURE_EFFECT, "--fast", "--script", Script(script)});
    EXPECT_EQ(run.exitCode, kExitUsage) << run.output;
    EXPECT_NE(run.output.find("script line 32: "), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(Path("first.png")));
}

TEST_F(Play, MistakesAreReportedBeforeOrWithoutAWindow) {
    struct Case {
        std::vector<std::string> args;
        std::string script;
        int exitCode;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{}, "0 jump\n", kExitUsage, "script line 1 ('0 jump'): unknown action 'jump'"},
        {{}, "0 param Nope=1\n", kExitUsage, "script line 1: "},
        {{"--output", "x/"}, "", kExitUsage, "unknown option '--output' for play"},
        {{"--input", Str("missing.png")}, "", kExitFailure, "missing.png"},
        {{"--input", "/dev/video99"}, "", kExitFailure, "no camera at /dev/video99: is one plugged in?"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"play", FFHOST_FIXTURE_EFFECT, "--fast", "--script",
                                         Script(c.script + "1 quit\n")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult run = RunFfhost(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.script << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

}  // namespace
}  // namespace ffhost
