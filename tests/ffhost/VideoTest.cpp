// Video out and back in through ffmpeg, when it is installed.
#include <cstdlib>

#include "FfhostRun.h"
#include "System.h"
#include "VideoReader.h"

namespace ffhost {
namespace {

class Video : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        if (FindProgram("ffmpeg").empty() || FindProgram("ffprobe").empty()) {
            GTEST_SKIP()
                << "ffmpeg and ffprobe are not installed (scripts/bootstrap.sh --render installs them)";
        }
    }
};

TEST_F(Video, RenderToVideoAndReadItBack) {
    // An odd height: the encoder needs even sides, which ffhost pads to.
    const RunResult out = RunFfhost({"render", PluginPath(), "--frames", "12", "--fps", "24", "--size",
                                     "96x55", "-q", "--output", Str("clip.mp4"), "--background", "#000000"});
    ASSERT_EQ(out.exitCode, 0) << out.output;
    VideoInfo info;
    std::string error;
    ASSERT_TRUE(ProbeVideo(Str("clip.mp4"), &info, &error)) << error;
    EXPECT_EQ(info.width, 96u);
    EXPECT_EQ(info.height, 56u);
    EXPECT_EQ(info.frames, 12);
    EXPECT_NEAR(info.fps, 24.0, 0.01);

    const RunResult in =
        RunFfhost({"render", PluginPath(), "--input", Str("clip.mp4"), "--output", Str("back")});
    ASSERT_EQ(in.exitCode, 0) << in.output;
    EXPECT_NE(in.output.find("rendered 12 frames of 96x56 at 24 fps"), std::string::npos) << in.output;
    const host::Picture frame = ReadPng(Path("back/frame_00011.png"));
    EXPECT_EQ(frame.width, 96u);
}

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

// Runs whether or not ffmpeg is installed: with a PATH that holds no ffmpeg, ffhost says so.
TEST(VideoWithoutFfmpeg, NamesTheMissingProgram) {
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    ASSERT_TRUE(SetEnvironment("PATH", "/nonexistent-ffhost-test"));
    const RunResult out = RunFfhost({"render", PluginPath(), "--frames", "1", "--output", "never.mp4"});
    const RunResult in = RunFfhost({"render", PluginPath(), "--input", "never.mov", "--output", "never/"});
    SetEnvironment("PATH", saved);
    EXPECT_EQ(out.exitCode, 1) << out.output;
    EXPECT_NE(out.output.find("video output needs ffmpeg"), std::string::npos) << out.output;
    EXPECT_EQ(in.exitCode, 1) << in.output;
    EXPECT_NE(in.output.find("video input needs ffprobe"), std::string::npos) << in.output;
}

}  // namespace
}  // namespace ffhost
