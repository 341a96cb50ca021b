/*
 * Tests the ffmpeg helpers without running ffmpeg. ParseProbeOutput turns ffprobe's key=value
 * lines into a VideoInfo with size, rate, length, codec, alpha and upright rotation.
 * VideoEncoderCommand turns a VideoJob into ffmpeg's argument list, and Has and After look inside
 * that list. RateText, EncodedVideoSize, ContainerTakesAudio, DescribeAudio and RequireProgram are
 * checked on their own.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AudioTrack.h"
#include "Ffmpeg.h"
#include "NumberText.h"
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

    // Empty text, a zero width or a width that is not a number are all refused.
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
    // After the loop, info holds the last case, so the codec name has been read as vp9.
    EXPECT_EQ(info.codec, "vp9");
}

bool Has(const std::vector<std::string>& command, const std::string& argument) {
    return std::find(command.begin(), command.end(), argument) != command.end();
}

// The value that follows the last `option` of a command (the output's, after the input's), or empty.
std::string After(const std::vector<std::string>& command, const std::string& option) {
    const auto at = std::find(command.rbegin(), command.rend(), option);
    // The reverse search finds the last occurrence of the option. If the option is the final
    // element, it has no value and the answer is empty. Otherwise, at - 1 on a reverse iterator is
    // the next element in forward order. Example: {"-r","30","-i","x","-r","25","out"} with "-r"
    // gives "25".
    return at == command.rend() || at == command.rbegin() ? std::string() : *(at - 1);
}

TEST(VideoTools, EncoderGetsRawRgbFlippedAndEvenSidedYuvWhereNeeded) {
    // The VideoJob is given positionally: output path, size, rate, alpha flag, encoding and sound
    // source. Empty encoding and sound take the defaults.
    const auto mp4 = VideoEncoderCommand("ffmpeg", {"out.mp4", {321, 181}, 30000.0 / 1001.0, false, {}, {}});
    EXPECT_TRUE(Has(mp4, "rgb24"));
    EXPECT_TRUE(Has(mp4, "321x181"));
    EXPECT_EQ(After(mp4, "-r"), "30000/1001");  // exactly, not a decimal ffmpeg turns into 979001/32666
    EXPECT_EQ(After(mp4, "-c:v"), "libx264");
    // A fast preset, since the encoder shares the cores with the plug-in, at a quality that keeps
    // the strands as x264's default preset did at CRF 18.
    EXPECT_EQ(After(mp4, "-crf"), "15");
    EXPECT_EQ(After(mp4, "-preset"), "veryfast");
    EXPECT_EQ(After(mp4, "-pix_fmt"), "yuv444p");  // thin saturated strands keep their colour
    // RGB to YUV by the BT.709 matrix, and the file tagged so; 4:4:4 takes odd sides.
    EXPECT_EQ(After(mp4, "-vf"),
              "vflip,scale=out_color_matrix=bt709:out_range=tv,"
              "setparams=range=tv:color_primaries=bt709:color_trc=bt709:colorspace=bt709");
    EXPECT_EQ(After(mp4, "-colorspace"), "bt709");
    EXPECT_EQ(After(mp4, "-color_primaries"), "bt709");
    EXPECT_EQ(After(mp4, "-color_trc"), "bt709");
    EXPECT_EQ(After(mp4, "-color_range"), "tv");
    EXPECT_FALSE(Has(mp4, "-map"));  // no sound asked
    EXPECT_EQ(mp4.back(), "out.mp4");
    // The upper-case .GIF, like .MOV below, is still recognised by its extension.
    const auto gif = VideoEncoderCommand("ffmpeg", {"loop.GIF", {64, 64}, 10, false, {}, {}});
    EXPECT_EQ(After(gif, "-pix_fmt"), "rgb24");  // the raw input's alone
    EXPECT_FALSE(Has(gif, "-colorspace"));
    EXPECT_EQ(After(gif, "-vf"), "vflip");
    // With alpha: straight RGBA in, an alpha-keeping codec out, odd sides kept.
    const auto mov = VideoEncoderCommand("ffmpeg", {"o.MOV", {65, 37}, 30, true, {}, {}});
    EXPECT_TRUE(Has(mov, "rgba"));
    EXPECT_EQ(After(mov, "-c:v"), "prores_ks");
    EXPECT_FALSE(Has(mov, "-preset"));  // x264's preset names mean nothing to ProRes
    EXPECT_EQ(After(mov, "-pix_fmt"), "yuva444p10le");
    const VideoJob webm{"o.webm", {65, 37}, 30, true, {}, {}};
    EXPECT_EQ(After(VideoEncoderCommand("ffmpeg", webm), "-pix_fmt"), "yuva420p");
    VideoEncoding yuv420;
    yuv420.pixelFormat = "yuv420p";
    const VideoJob even{"o.mp4", {65, 37}, 30, false, yuv420, {}};
    // yuv420p needs even sides. The pad filter rounds each side up: ceil(65/2)*2 = 66 and
    // ceil(37/2)*2 = 38, so the height is 38.
    EXPECT_EQ(EncodedVideoSize(even).height, 38u);
    EXPECT_EQ(After(VideoEncoderCommand("ffmpeg", even), "-vf"),
              "vflip,pad=ceil(iw/2)*2:ceil(ih/2)*2,scale=out_color_matrix=bt709:out_range=tv,"
              "setparams=range=tv:color_primaries=bt709:color_trc=bt709:colorspace=bt709");
    // Without alpha and without a pixel format, .mpg gets yuv420p.
    EXPECT_EQ(After(VideoEncoderCommand("ffmpeg", {"o.mpg", {64, 36}, 30, false, {}, {}}), "-pix_fmt"),
              "yuv420p");
    // The WebM with alpha keeps its odd height, 37.
    EXPECT_EQ(EncodedVideoSize(webm).height, 37u);
}

TEST(VideoTools, UsersCodecQualityAndPixelFormatWin) {
    VideoEncoding encoding;
    encoding.codec = "libx265";
    encoding.crf = 22.5;
    encoding.pixelFormat = "yuv444p";
    encoding.preset = "slow";
    const VideoJob job{"o.mkv", {65, 37}, 25, false, encoding, {}};
    const auto command = VideoEncoderCommand("ffmpeg", job);
    EXPECT_EQ(After(command, "-c:v"), "libx265");
    // The user's 22.5 is passed as written, with no trailing zeros.
    EXPECT_EQ(After(command, "-crf"), "22.5");
    EXPECT_EQ(After(command, "-pix_fmt"), "yuv444p");
    EXPECT_EQ(After(command, "-preset"), "slow");
    // 4:4:4 needs no even sides.
    EXPECT_EQ(EncodedVideoSize(job).width, 65u);
    EXPECT_EQ(After(command, "-vf"),
              "vflip,scale=out_color_matrix=bt709:out_range=tv,"
              "setparams=range=tv:color_primaries=bt709:color_trc=bt709:colorspace=bt709");
}

TEST(VideoTools, SoundIsCopiedWhereTheContainerTakesItAndEncodedElsewhere) {
    // The sound source becomes the second input, mapped as 1:a:0. -shortest ends the output with
    // the shorter of picture and sound.
    const auto withSound =
        VideoEncoderCommand("ffmpeg", {"o.mp4", {64, 36}, 25, false, {}, {"clip.mov", "aac", {}}});
    EXPECT_EQ(After(withSound, "-i"), "clip.mov");
    EXPECT_TRUE(Has(withSound, "1:a:0"));
    EXPECT_TRUE(Has(withSound, "-shortest"));
    const struct {
        const char* output;
        const char* codec;
        const char* audioOption;
    } cases[] = {
        {"o.mp4", "aac", "copy"},       {"o.mp4", "pcm_s16le", "aac"},  {"o.webm", "aac", "libopus"},
        {"o.webm", "opus", "copy"},     {"o.mkv", "pcm_s24le", "copy"}, {"o.mov", "pcm_s16le", "copy"},
        {"o.avi", "aac", "libmp3lame"},
    };
    // Sound is copied where the container takes the clip's codec and encoded otherwise. .webm gets
    // libopus, .mp4 turns PCM into aac, and .avi gets libmp3lame, while .mov and .mkv keep PCM as
    // it is.
    for (const auto& c : cases) {
        const auto command =
            VideoEncoderCommand("ffmpeg", {c.output, {64, 36}, 25, false, {}, {"in.mov", c.codec, {}}});
        EXPECT_EQ(After(command, "-c:a"), c.audioOption) << c.output << " " << c.codec;
    }
    EXPECT_FALSE(ContainerTakesAudio("loop.gif"));
    // A GIF takes no sound, so the sound source is left out of the command entirely.
    EXPECT_FALSE(
        Has(VideoEncoderCommand("ffmpeg", {"loop.gif", {64, 36}, 25, false, {}, {"in.mov", "aac", {}}}),
            "in.mov"));
    EXPECT_EQ(DescribeAudio("o.webm", "aac"), "sound encoded as opus (the clip's aac does not go in .webm)");
}

TEST(VideoTools, RotatedClipsGiveTheirUprightSize) {
    const struct {
        const char* rotation;
        std::uint32_t width, height;
        int degrees;
    } cases[] = {
        {"rotation=-90\n", 1080, 1920, 270},
        {"rotation=90\n", 1080, 1920, 90},
        {"rotation=180\n", 1920, 1080, 180},
        {"TAG:rotate=270\n", 1080, 1920, 270},
        {"", 1920, 1080, 0},
    };
    // A rotation of 90 or 270 degrees swaps width and height. -90 is reported as 270, TAG:rotate
    // is read as well, and no rotation line gives 0.
    for (const auto& c : cases) {
        VideoInfo info;
        ASSERT_TRUE(ParseProbeOutput(std::string("width=1920\nheight=1080\n") + c.rotation, &info))
            << c.rotation;
        EXPECT_EQ(info.width, c.width) << c.rotation;
        EXPECT_EQ(info.height, c.height) << c.rotation;
        EXPECT_EQ(info.rotation, c.degrees) << c.rotation;
    }
}

TEST(VideoTools, RatesAreWrittenAsTheRatioTheyStandFor) {
    EXPECT_EQ(RateText(30000.0 / 1001.0), "30000/1001");
    EXPECT_EQ(RateText(24000.0 / 1001.0), "24000/1001");
    EXPECT_EQ(RateText(60000.0 / 1001.0), "60000/1001");
    EXPECT_EQ(RateText(25.0), "25");
    // Rates that are not near a /1001 rate become the simplest ratio: 29.97 is 2997/100, 12.5 is
    // 25/2, and a whole number stays plain.
    EXPECT_EQ(RateText(29.97), "2997/100");
    EXPECT_EQ(RateText(12.5), "25/2");
}

TEST(VideoTools, MissingProgramIsNamedWithTheFix) {
    std::string error;
    // An empty answer means the program was not found. The error then names what needs it and how
    // to install ffmpeg.
    EXPECT_EQ(RequireProgram("ffhost-no-such-program", "video output", &error), "");
    EXPECT_NE(error.find("video output needs ffhost-no-such-program"), std::string::npos) << error;
    EXPECT_NE(error.find("apt-get install ffmpeg"), std::string::npos) << error;
}

}  // namespace
}  // namespace ffhost
