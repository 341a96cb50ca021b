// Video out and back in through ffmpeg, when it is installed.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "FfhostRun.h"
#include "System.h"
#include "VideoReader.h"

namespace ffhost {
namespace {

using Video = VideoToolsFolder;

// Renders 12 frames at 96x55 into an MP4 with yuv420p, then feeds that clip back in as input. The
// odd height must come out as 56 in ffhost's message, in what the probe reports, and in the
// read-back run.
TEST_F(Video, RenderToVideoAndReadItBack) {
    // An odd height: 4:2:0 needs even sides, which ffhost pads to.
    const RunResult out =
        RunFfhost({"render", PluginPath(), "--frames", "12", "--fps", "24", "--size", "96x55", "--output",
                   Str("clip.mp4"), "--background", "#000000", "-pix_fmt", "yuv420p"});
    ASSERT_EQ(out.exitCode, 0) << out.output;
    EXPECT_NE(out.output.find("clip.mp4 (12 frames, 96x56: padded to even sides for the codec)"),
              std::string::npos)
        << out.output;
    VideoInfo info;
    std::string error;
    // ProbeVideo fills info from the file on disk and leaves the reason in error when it cannot,
    // so a failed probe stops the test with that reason.
    ASSERT_TRUE(ProbeVideo(Str("clip.mp4"), &info, &error)) << error;
    EXPECT_EQ(info.width, 96u);
    EXPECT_EQ(info.height, 56u);
    EXPECT_EQ(info.frames, 12);
    EXPECT_NEAR(info.fps, 24.0, 0.01);

    // With --input, the frame count, size and rate come from the clip. The output is a folder of
    // PNGs numbered from frame_00000, so the last of 12 frames is frame_00011.
    const RunResult in =
        RunFfhost({"render", PluginPath(), "--input", Str("clip.mp4"), "--output", Str("back")});
    ASSERT_EQ(in.exitCode, 0) << in.output;
    EXPECT_NE(in.output.find("rendered 12 frames of 96x56 at 24 fps"), std::string::npos) << in.output;
    const host::Picture frame = ReadPng(Path("back/frame_00011.png"));
    EXPECT_EQ(frame.width, 96u);
}

// Only the width and the frame count are checked for the GIF. No pixel format is passed, and 64x36
// is already even on both sides.
TEST_F(Video, GifKeepsItsOwnFormat) {
    const RunResult out = RunFfhost(
        {"render", PluginPath(), "--frames", "4", "--size", "64x36", "-q", "--output", Str("loop.gif")});
    ASSERT_EQ(out.exitCode, 0) << out.output;
    VideoInfo info;
    std::string error;
    ASSERT_TRUE(ProbeVideo(Str("loop.gif"), &info, &error)) << error;
    EXPECT_EQ(info.width, 64u);
    EXPECT_EQ(info.frames, 4);
}

// The alpha of every decoded pixel of a video, through ffmpeg with the decoder that keeps it.
std::vector<std::uint8_t> DecodedAlpha(const std::string& path) {
    // Probing first gives the codec. For VP9, the -c:v placed before -i picks the decoder of that
    // input rather than an encoder.
    VideoInfo info;
    std::string error;
    EXPECT_TRUE(ProbeVideo(path, &info, &error)) << error;
    std::vector<std::string> command = {"ffmpeg", "-v", "error", "-nostdin"};
    if (info.codec == "vp9") command.insert(command.end(), {"-c:v", "libvpx-vp9"});
    command.insert(command.end(), {"-i", path, "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
    // ffmpeg writes raw RGBA to its output, so each 4-byte read is one pixel whose fourth byte is
    // alpha. A short read ends the loop. If the child cannot start, the empty vector returned
    // fails the caller's size check.
    auto child = ChildProcess::Start(command, ChildProcess::Direction::FromChild, &error);
    std::vector<std::uint8_t> alpha;
    if (!child) return alpha;
    std::uint8_t pixel[4];
    while (child->Read(pixel, 4) == 4) alpha.push_back(pixel[3]);
    child->Finish();
    return alpha;
}

// Three frames at 65x37 with no background go into both containers. The decoded alpha must hold
// 3*65*37 = 7215 values, more than half of them below 8 and at least one above 247.
TEST_F(Video, MovAndWebmKeepAlphaWithNoBackground) {
    for (const char* name : {"overlay.mov", "overlay.webm"}) {
        const RunResult run = RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "--frames", "3", "--size", "65x37",
                                         "-q", "--background", "none", "-o", Str(name)});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::vector<std::uint8_t> alpha = DecodedAlpha(Str(name));
        ASSERT_EQ(alpha.size(), 3u * 65 * 37) << name;
        const auto clear = std::count_if(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a < 8; });
        const auto solid = std::count_if(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a > 247; });
        // The demo's keyed person over a transparent background.
        EXPECT_GT(clear, static_cast<long>(alpha.size() / 2)) << name;
        EXPECT_GT(solid, 0) << name;

        // No --fps was given on output, and the read-back line expects 30 fps, so that is the rate
        // the clip was written at.
        const RunResult back = RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "--input", Str(name), "-o",
                                          Str(std::string(name) + ".frames/")});
        ASSERT_EQ(back.exitCode, 0) << back.output;
        EXPECT_NE(back.output.find("65x37, 3 frames, 30 fps, has alpha"), std::string::npos) << back.output;
    }
}

TEST_F(Video, ShortAndLongClipsAgainstFrames) {
    ASSERT_EQ(RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "--frames", "17", "--size", "64x36", "-q", "-o",
                         Str("clip.mp4")})
                  .exitCode,
              0);
    // Asking 40 frames from a 17-frame clip renders the 17 it has and says so. It still exits with
    // 0.
    const RunResult shorter = RunFfhost(
        {"render", FFHOST_FIXTURE_EFFECT, "--input", Str("clip.mp4"), "--frames", "40", "-o", Str("a/")});
    ASSERT_EQ(shorter.exitCode, 0) << shorter.output;
    EXPECT_NE(shorter.output.find("64x36, 17 frames, 30 fps, opaque"), std::string::npos) << shorter.output;
    EXPECT_NE(shorter.output.find("the input ended after 17 frames; 40 were asked"), std::string::npos)
        << shorter.output;

    // Stopping the decoder early is not an error and prints nothing.
    const RunResult longer = RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "--input", Str("clip.mp4"),
                                        "--frames", "3", "-q", "-o", Str("b/")});
    EXPECT_EQ(longer.exitCode, 0);
    EXPECT_EQ(longer.output, "");
}

TEST_F(Video, ADamagedClipsDecoderErrorsAreSummedUpNotPoured) {
    ASSERT_EQ(RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "--frames", "50", "--size", "64x36", "-q", "-o",
                         Str("clip.mp4")})
                  .exitCode,
              0);
    // Overwrites 400 bytes starting a third of the way into the file; for a 30000-byte file that
    // is bytes 10000 to 10399.
    std::vector<char> bytes = FileBytes(Path("clip.mp4"));
    std::fill(bytes.begin() + bytes.size() / 3, bytes.begin() + bytes.size() / 3 + 400, 0x55);
    std::ofstream(Path("damaged.mp4"), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

    // With -q the decoder's complaints are not shown at all and the run still exits with 0.
    // Without -q they are folded into the one note checked below.
    const RunResult quiet =
        RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "-i", Str("damaged.mp4"), "-q", "-o", Str("q/")});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.output;
    EXPECT_EQ(quiet.output, "");
    const RunResult loud =
        RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "-i", Str("damaged.mp4"), "-o", Str("l/")});
    EXPECT_EQ(loud.exitCode, 0) << loud.output;
    const std::size_t note = loud.output.find("note: ffmpeg printed ");
    ASSERT_NE(note, std::string::npos) << loud.output;
    EXPECT_NE(loud.output.find("(decoding '" + Str("damaged.mp4") + "')"), std::string::npos) << loud.output;
    EXPECT_NE(loud.output.find(" lines, the last: ", note), std::string::npos) << loud.output;
    // One line sums the decoder up: none of its own lines ("[h264 @ 0x...] ...") reaches the terminal.
    EXPECT_EQ(loud.output.find("\n["), std::string::npos) << loud.output;
}

TEST_F(Video, CtrlCFinishesAPlayableVideoAndSaysHowManyFrames) {
    std::vector<std::string> argv = {FFHOST_PATH, "render", FFHOST_FIXTURE_EFFECT,
                                     "--frames",  "100000", "--size",
                                     "64x36",     "-o",     Str("long.mp4")};
    std::string error;
    // ffhost is started directly as a child with its errors merged into what is read, so the
    // interruption message can be read from the same stream.
    auto child = ChildProcess::Start(argv, ChildProcess::Direction::FromChildWithErrors, &error);
    ASSERT_TRUE(child) << error;
    // Wait until the encoder has written frames, under the hidden name the video has until it is
    // complete (a guard against a stuck run, not a timing check).
    const auto writing = [this] {
        // Errors from the directory walk land in ignored instead of throwing, so a vanished or
        // unreadable entry just makes the lambda answer false.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(Path(""), ignored)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(".ffhost-", 0) == 0 && entry.file_size(ignored) > 0 && !ignored) return true;
        }
        return false;
    };
    // Polls every 100 ms, at most 600 times, about a minute, then goes on either way.
    for (int i = 0; i < 600 && !writing(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // While the encoder is still writing, only the .ffhost- file may exist, not the final name.
    EXPECT_FALSE(std::filesystem::exists(Path("long.mp4")))
        << "the video took its name before it was complete";
    ASSERT_TRUE(child->Interrupt());
    std::string output;
    char chunk[4096];
    // Reads until the child closes its output, which happens only after it has finished writing
    // the video.
    for (std::size_t got; (got = child->Read(chunk, sizeof chunk)) > 0;) output.append(chunk, got);
    // 130 is the usual exit status for a run ended by SIGINT: 128 + 2.
    EXPECT_EQ(child->Finish(), 130) << output;
    const std::size_t at = output.find("interrupted: ");
    ASSERT_NE(at, std::string::npos) << output;
    // atoi takes the leading number after "interrupted: ", so "interrupted: 57 of 100000 ..."
    // gives 57. That count must equal the frames the probe finds.
    const int written = std::atoi(output.c_str() + at + std::strlen("interrupted: "));
    EXPECT_GT(written, 0) << output;
    EXPECT_NE(output.find(" of 100000 frames written to " + Str("long.mp4")), std::string::npos) << output;
    VideoInfo info;
    ASSERT_TRUE(ProbeVideo(Str("long.mp4"), &info, &error)) << error;
    EXPECT_EQ(info.frames, written);
    EXPECT_FALSE(writing()) << "the temporary file stayed";
}

// Runs whether or not ffmpeg is installed: with a PATH that holds no ffmpeg, ffhost says so.
TEST(VideoWithoutFfmpeg, NamesTheMissingProgram) {
    // PATH is saved and restored around both runs before any check, so no failing assertion can
    // leave it pointing nowhere. A PATH that was unset is restored as an empty string.
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    ASSERT_TRUE(SetEnvironment("PATH", "/nonexistent-ffhost-test"));
    const RunResult out = RunFfhost({"render", PluginPath(), "--frames", "1", "--output", "never.mp4"});
    const RunResult in = RunFfhost({"render", PluginPath(), "--input", "never.mov", "--output", "never/"});
    SetEnvironment("PATH", saved);
    EXPECT_EQ(out.exitCode, 1) << out.output;
    // Video output names ffmpeg, and video input names ffprobe.
    EXPECT_NE(out.output.find("video output needs ffmpeg"), std::string::npos) << out.output;
    EXPECT_EQ(in.exitCode, 1) << in.output;
    EXPECT_NE(in.output.find("video input needs ffprobe"), std::string::npos) << in.output;
}

}  // namespace
}  // namespace ffhost
