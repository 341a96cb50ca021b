// The live reader on lavfi sources standing in for a camera, which this machine may not have:
// frames numbered in their red channel show which one the host was handed.
#include <chrono>
#include <thread>

#include "FfhostRun.h"
#include "LiveReader.h"

namespace ffhost {
namespace {

class LiveInput : public VideoToolsFolder {};

// Frame N has red N.
std::vector<std::string> NumberedFrames(const std::string& rate, int count) {
    return {"-f",        "lavfi",
            "-i",        "nullsrc=s=8x4:r=" + rate + ",format=rgb24,geq=r='N':g='0':b='0'",
            "-frames:v", std::to_string(count)};
}

TEST_F(LiveInput, TheNewestFrameIsHandedOverAndASourceThatStoppedIsReported) {
    LiveReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(NumberedFrames("25", 30), 8, 4, &error)) << error;
    host::Picture picture = host::Picture::Blank(8, 4);
    ASSERT_TRUE(reader.Read(&picture, 30.0, &error)) << error;
    // The source sends its thirty frames at once and ends while the host is busy; what it sent
    // in the meantime is not queued up: the next read is the last frame.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    int reads = 1;
    int last = picture.rgba[0];
    while (reader.Read(&picture, 30.0, &error)) {
        EXPECT_GT(picture.rgba[0], last);
        last = picture.rgba[0];
        ++reads;
    }
    EXPECT_EQ(last, 29);
    EXPECT_LT(reads, 30);
    // ffmpeg's command follows, for whoever wonders why it stopped.
    EXPECT_EQ(error.substr(0, error.find('\n')), "the live input stopped sending pictures");
    EXPECT_NE(error.find("\n  command: "), std::string::npos) << error;
}

TEST_F(LiveInput, ASilentSourceIsReportedAfterTheWait) {
    LiveReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open({"-re", "-f", "lavfi", "-i", "color=s=8x4:r=0.5"}, 8, 4, &error)) << error;
    host::Picture picture = host::Picture::Blank(8, 4);
    ASSERT_TRUE(reader.Read(&picture, 30.0, &error)) << error;
    EXPECT_FALSE(reader.Read(&picture, 0.3, &error));
    EXPECT_EQ(error.substr(0, error.find('\n')), "the live input sent no picture for 0.3 s");

    host::Picture wrongSize = host::Picture::Blank(4, 4);
    EXPECT_FALSE(reader.Read(&wrongSize, 1.0, &error));
    EXPECT_NE(error.find("not open at this picture's size"), std::string::npos) << error;
}

}  // namespace
}  // namespace ffhost
