/*
 * Checks the text of one performance log line and the reading of a fixed-width plugin name field.
 * A table of contexts and frame windows is turned into lines by FormatPerfLine and compared whole,
 * so every column width, rounding and fallback is pinned at once. Separate tests cover a scale
 * value that is not finite or is huge, and a name field that is not terminated within sixteen
 * characters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "PerfLog.h"

namespace {

using orv::fx::FormatPerfLine;
using orv::fx::PerfLineContext;
using orv::fx::PerfWindow;

// One table row: the name gtest prints for the case, the inputs to FormatPerfLine, and the exact
// line it must return, newline included.
struct LineCase {
    const char* name;
    PerfLineContext context;
    PerfWindow window;
    std::string expected;
};

// gtest calls this to show a failing parameter, so a failure names its row instead of dumping the
// struct's bytes.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

// Builds a window field by field so each table row reads as six numbers in one fixed order: CPU
// frames, total and maximum, then GPU frames, total and maximum.
PerfWindow Window(int frames, double cpuTotal, double cpuMax, int gpuFrames, double gpuTotal, double gpuMax) {
    PerfWindow window;
    window.frames = frames;
    window.cpuTotalMs = cpuTotal;
    window.cpuMaxMs = cpuMax;
    window.gpuFrames = gpuFrames;
    window.gpuTotalMs = gpuTotal;
    window.gpuMaxMs = gpuMax;
    return window;
}

class PerfLine : public testing::TestWithParam<LineCase> {};

TEST_P(PerfLine, MatchesTheLogFormat) {
    const LineCase& c = GetParam();
    EXPECT_EQ(FormatPerfLine(c.context, c.window), c.expected);
}

// Worked rows: 300 frames over 5 s give 60.0 fps and 600/300 = 2.00 ms CPU, and zero GPU frames
// print -1.00. Then 10 ms over 4 GPU frames is 2.50, not 10/250. An empty window prints zeros. A
// 0.0005 s window gives 3/0.001 = 3000.0 fps, so the length is clamped to 1 ms. Fields wider than
// their columns push the rest of the line right.
INSTANTIATE_TEST_SUITE_P(
    Cases, PerfLine,
    testing::Values(LineCase{"FullHdThreeQuartersNoGpuTime",
                             {"2024-05-01 12:00:00", "Orv Fumaroleon", 1920, 1080, 0.75f, 5.0},
                             Window(300, 600.0, 3.0, 0, 0.0, 0.0),
                             "2024-05-01 12:00:00  Orv Fumaroleon     1920x1080  scale  75%   60.0 fps  "
                             "gpu  -1.00 ms (max   0.00)  cpu  2.00 ms (max  3.00)\n"},
                    LineCase{"GpuAverageOverMeasuredFramesOnly",
                             {"2024-05-01 12:00:05", "Orv Fumaroleon", 640, 360, 1.0f, 5.0},
                             Window(250, 1250.0, 12.5, 4, 10.0, 4.25),
                             "2024-05-01 12:00:05  Orv Fumaroleon      640x360   scale 100%   50.0 fps  "
                             "gpu   2.50 ms (max   4.25)  cpu  5.00 ms (max 12.50)\n"},
                    LineCase{"EmptyWindowDividesByOneMillisecondAndOneFrame",
                             {"", "", 16, 16, 0.25f, 0.0},
                             Window(0, 0.0, 0.0, 0, 0.0, 0.0),
                             "                       16x16    scale  25%    0.0 fps  "
                             "gpu  -1.00 ms (max   0.00)  cpu  0.00 ms (max  0.00)\n"},
                    LineCase{"ShortWindowAndWideFieldsOverflowTheirColumns",
                             {"2024-05-01 12:00:00", "Orv Fumaroleon", 123456, 7, 2.0f, 0.0005},
                             Window(3, 3000.0, 1500.0, 1, 1234.5, 1234.5),
                             "2024-05-01 12:00:00  Orv Fumaroleon    123456x7     scale 200%  3000.0 fps  "
                             "gpu 1234.50 ms (max 1234.50)  cpu 1000.00 ms (max 1500.00)\n"}));

// A NaN scale must still produce a line containing "nan%".
TEST(PerfLineValues, NonFiniteScaleIsPrintedNotFatal) {
    const PerfLineContext context{"t", "n", 1, 1, std::numeric_limits<float>::quiet_NaN(), 1.0};
    const std::string line = FormatPerfLine(context, Window(1, 1.0, 1.0, 0, 0.0, 0.0));
    EXPECT_NE(line.find("scale nan%"), std::string::npos) << line;
    const PerfLineContext huge{"t", "n", 1, 1, std::numeric_limits<float>::max(), 1.0};
    const std::string hugeLine = FormatPerfLine(huge, Window(1, 1.0, 1.0, 0, 0.0, 0.0));
    // The largest float printed as a percentage runs to dozens of digits, so the line passes 100
    // characters yet must still end in its newline.
    EXPECT_GT(hugeLine.size(), 100u);
    EXPECT_EQ(hugeLine.back(), '\n');
}

// The field is read up to a NUL or sixteen characters, whichever comes first; the 24-byte array
// checks that nothing past the sixteenth is taken, and null gives an empty name.
TEST(PluginNameField, TakesAtMostSixteenCharacters) {
    const char unterminated[24] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L',
                                   'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', '\0'};
    EXPECT_EQ(orv::fx::PluginNameFromField(unterminated), "ABCDEFGHIJKLMNOP");
    const char terminated[16] = "Orv Fumaroleon";
    EXPECT_EQ(orv::fx::PluginNameFromField(terminated), "Orv Fumaroleon");
    EXPECT_EQ(orv::fx::PluginNameFromField(nullptr), "");
}

}  // namespace
