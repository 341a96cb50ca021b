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

    // Alpha: from the pixel format, or from the tag WebM sets beside a VP9 stream.
    const struct {
        const char* text;
        bool hasAlpha;
    } alphaCases[] = {
        {"width=8\nheight=8\ncodec_name=h264\npix_fmt=yuv420p\n", false},
        {"width=8\nheight=8\ncodec_name=prores\npix_fmt=yuva444p12le\n", true},
        {"width=8\nheight=8\ncodec_name=qtrle\npix_fmt=argb\n", true},
        {"width=8\nheight=8\ncodec_name=vp9\npix_fmt=yuv420p\nTAG:alpha_mode=1\n", true},
    };
    for (const auto& c : alphaCases) {
        ASSERT_TRUE(ParseProbeOutput(c.text, &info)) << c.text;
        EXPECT_EQ(info.hasAlpha, c.hasAlpha) << c.text;
    }
    EXPECT_EQ(info.codec, "vp9");
}

TEST(VideoTools, EncoderGetsRawRgbFlippedAndEvenSidedYuvWhereNeeded) {
    const auto mp4 = VideoEncoderCommand("ffmpeg", "out.mp4", 321, 181, 29.97, false);
    const auto has = [](const std::vector<std::string>& c, const std::string& a) {
        return std::find(c.begin(), c.end(), a) != c.end();
    };
    EXPECT_TRUE(has(mp4, "rgb24"));
    EXPECT_TRUE(has(mp4, "321x181"));
    EXPECT_TRUE(has(mp4, "29.97"));
    EXPECT_TRUE(has(mp4, "yuv420p"));
    EXPECT_TRUE(has(mp4, "vflip,pad=ceil(iw/2)*2:ceil(ih/2)*2"));
    EXPECT_EQ(mp4.back(), "out.mp4");
    const auto gif = VideoEncoderCommand("ffmpeg", "loop.GIF", 64, 64, 10, false);
    EXPECT_FALSE(has(gif, "yuv420p"));
    EXPECT_TRUE(has(gif, "vflip"));
    // With alpha: straight RGBA in, an alpha-keeping codec out, odd sides kept.
    const auto mov = VideoEncoderCommand("ffmpeg", "o.MOV", 65, 37, 30, true);
    EXPECT_TRUE(has(mov, "rgba"));
    EXPECT_TRUE(has(mov, "prores_ks"));
    EXPECT_TRUE(has(mov, "yuva444p10le"));
    EXPECT_FALSE(has(mov, "yuv420p"));
    EXPECT_TRUE(has(VideoEncoderCommand("ffmpeg", "o.webm", 65, 37, 30, true), "yuva420p"));
    EXPECT_EQ(EncodedVideoSize("o.mp4", 65, 37, false).height, 38u);
    EXPECT_EQ(EncodedVideoSize("o.webm", 65, 37, true).height, 37u);
}

TEST(VideoTools, MissingProgramIsNamedWithTheFix) {
    std::string error;
    EXPECT_EQ(RequireProgram("ffhost-no-such-program", "video output", &error), "");
    EXPECT_NE(error.find("video output needs ffhost-no-such-program"), std::string::npos) << error;
    EXPECT_NE(error.find("apt-get install ffmpeg"), std::string::npos) << error;
}

}  // namespace
}  // namespace ffhost
