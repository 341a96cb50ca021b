// Reading the host's time in seconds whether it counts seconds or milliseconds.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ffglqs/HostTime.h"

namespace {

using ffglqs::HostSeconds;
using ffglqs::HostTimeReader;
using ffglqs::HostTimeUnit;

std::vector<HostSeconds> ReadAll(const std::vector<double>& times, HostTimeReader& reader) {
    std::vector<HostSeconds> read;
    for (double t : times) read.push_back(reader.Read(t));
    return read;
}

// The same frames sent by hosts that count in different units read alike from the second frame.
TEST(HostTime, SecondsAndMillisecondsHostsReadAlike) {
    struct Case {
        const char* what;
        std::vector<double> seconds;  // the frames' times; the millisecond host sends 1000 x
        std::size_t firstAlike;       // the first frame after a step has shown the unit
    };
    const Case cases[] = {
        {"60 fps from 0", {0.0, 1 / 60.0, 2 / 60.0, 3 / 60.0, 4 / 60.0}, 0},
        {"30 fps from a minute", {57.9452, 57.9785, 58.0118, 58.0451}, 1},
        {"240 fps", {10.0, 10.0 + 1 / 240.0, 10.0 + 2 / 240.0, 10.0 + 3 / 240.0}, 1},
        {"15 fps with a dropped frame", {3.0, 3.0 + 1 / 15.0, 3.0 + 3 / 15.0, 3.0 + 4 / 15.0}, 1},
        {"uneven steps", {57.9452, 58.008, 58.1011, 58.1178}, 1},
        {"paused, then running", {5.0, 5.0, 5.0, 5.02, 5.04}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> millis;
        for (double t : c.seconds) millis.push_back(t * 1000.0);
        HostTimeReader secondsHost, millisHost;
        const auto fromSeconds = ReadAll(c.seconds, secondsHost);
        const auto fromMillis = ReadAll(millis, millisHost);
        EXPECT_EQ(secondsHost.Unit(), HostTimeUnit::Seconds);
        EXPECT_EQ(millisHost.Unit(), HostTimeUnit::Milliseconds);
        for (std::size_t i = c.firstAlike; i < c.seconds.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(fromSeconds[i].now, fromMillis[i].now);
            EXPECT_EQ(std::isnan(fromSeconds[i].step), std::isnan(fromMillis[i].step));
            if (!std::isnan(fromSeconds[i].step)) {
                EXPECT_NEAR(fromSeconds[i].step, fromMillis[i].step, 1e-9);
            }
        }
        // Once the unit shows, time is the host's own in seconds and steps are frame lengths.
        EXPECT_NEAR(fromMillis.back().now, c.seconds.back(), 1e-9);
        EXPECT_NEAR(fromMillis.back().step, c.seconds.back() - c.seconds[c.seconds.size() - 2], 1e-9);
    }
}

// Before any step, time is read as the interface's seconds, and there is no step.
TEST(HostTime, TheFirstFrameIsReadAsSecondsWithoutAStep) {
    HostTimeReader reader;
    const HostSeconds first = reader.Read(57945.2);
    EXPECT_EQ(first.now, 57945.2);
    EXPECT_TRUE(std::isnan(first.step));
    EXPECT_EQ(reader.Unit(), HostTimeUnit::Unknown);
}

// Garbage and jumps of the timeline: no NaN or infinity ever comes out, and a single jump that
// looks like a frame of the other unit does not change the unit.
TEST(HostTime, GarbageAndJumpsKeepTheUnit) {
    struct Case {
        const char* what;
        std::vector<double> times;
        HostTimeUnit unit;
        double lastNow;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"thumbnail garbage first",
         {-6.3e66, -6.3e66, 57945.2, 58008.0, 58101.1},
         HostTimeUnit::Milliseconds,
         58.1011},
        {"garbage between frames", {10.0, 10.02, -6.3e66, 1e300, nan, 10.06}, HostTimeUnit::Seconds, 10.06},
        {"seconds host scrubbed by 5 s", {10.0, 10.02, 15.02, 15.04}, HostTimeUnit::Seconds, 15.04},
        {"milliseconds host jumped back",
         {90000.0, 90016.7, 1000.0, 1016.7},
         HostTimeUnit::Milliseconds,
         1.0167},
        {"paused host", {42.0, 42.0, 42.0}, HostTimeUnit::Unknown, 42.0},
        {"seconds host at 1 fps", {4097.0, 4098.0, 4099.0}, HostTimeUnit::Seconds, 4099.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostTimeReader reader;
        const auto read = ReadAll(c.times, reader);
        for (const HostSeconds& r : read) {
            EXPECT_TRUE(std::isfinite(r.now));
            EXPECT_FALSE(std::isinf(r.step));
        }
        EXPECT_EQ(reader.Unit(), c.unit);
        EXPECT_NEAR(read.back().now, c.lastNow, 1e-9);
    }
}

// A first decision taken on a misleading step is undone by a run of real frames.
TEST(HostTime, ARunOfFramesCorrectsAWrongFirstGuess) {
    HostTimeReader reader;
    reader.Read(0.0);
    reader.Read(5.0);  // a 5 s jump of a seconds host reads as a 5 ms frame
    EXPECT_EQ(reader.Unit(), HostTimeUnit::Milliseconds);
    double t = 5.0;
    for (int i = 0; i < 40; ++i) reader.Read(t += 1 / 60.0);
    EXPECT_EQ(reader.Unit(), HostTimeUnit::Seconds);
    EXPECT_NEAR(reader.Read(t + 1 / 60.0).step, 1 / 60.0, 1e-9);
}

}  // namespace
