#include <gtest/gtest.h>

#include <algorithm>

#include "Ffmpeg.h"
#include "VideoReader.h"
#include "VideoWriter.h"

namespace ffhost {
namespace {

TEST(VideoTools, ProbeOutputGivesSizeRateAndLength) {
    VideoInfo info;
    ASSERT_TRUE(
        ParseProbeOutput("width=1280\r\nheight=720\navg_frame_rate=30000/1001\nnb_read_packets=48\n", &info));
    EXPECT_EQ(info.width, 1280u);
    EXPECT_EQ(info.height, 720u);
    EXPECT_NEAR(info.fps, 29.97, 0.001);
    EXPECT_EQ(info.frames, 48);

    // Containers that do not say their rate or length leave them unknown.
    ASSERT_TRUE(ParseProbeOutput("width=64\nheight=32\navg_frame_rate=0/0\nnb_read_packets=N/A\n", &info));
    EXPECT_EQ(info.fps, 0.0);
    EXPECT_EQ(info.frames, -1);

    EXPECT_FALSE(ParseProbeOutput("", &info));
    EXPECT_FALSE(ParseProbeOutput("width=0\nheight=32\n", &info));
    EXPECT_FALSE(ParseProbeOutput("width=abc\nheight=32\n", &info));
}

TEST(VideoTools, EncoderGetsRawRgbFlippedAndEvenSidedYuvWhereNeeded) {
    const auto mp4 = VideoEncoderCommand("ffmpeg", "out.mp4", 321, 181, 29.97);
    const auto has = [](const std::vector<std::string>& c, const std::string& a) {
        return std::find(c.begin(), c.end(), a) != c.end();
    };
    EXPECT_TRUE(has(mp4, "rgb24"));
    EXPECT_TRUE(has(mp4, "321x181"));
    EXPECT_TRUE(has(mp4, "29.97"));
    EXPECT_TRUE(has(mp4, "yuv420p"));
    EXPECT_TRUE(has(mp4, "vflip,pad=ceil(iw/2)*2:ceil(ih/2)*2"));
    EXPECT_EQ(mp4.back(), "out.mp4");
    const auto gif = VideoEncoderCommand("ffmpeg", "loop.GIF", 64, 64, 10);
    EXPECT_FALSE(has(gif, "yuv420p"));
    EXPECT_TRUE(has(gif, "vflip"));
}

TEST(VideoTools, MissingProgramIsNamedWithTheFix) {
    std::string error;
    EXPECT_EQ(RequireProgram("ffhost-no-such-program", "video output", &error), "");
    EXPECT_NE(error.find("video output needs ffhost-no-such-program"), std::string::npos) << error;
    EXPECT_NE(error.find("apt-get install ffmpeg"), std::string::npos) << error;
}

}  // namespace
}  // namespace ffhost
