/*
 * Tests progress reporting in three layers: the pure text formatters for the bar and the plain
 * line, the style choice, and the Progress class itself. Each Progress is driven by a lambda that
 * returns the local `now`, so the test sets the clock and no real time passes. Output goes to a
 * std::tmpfile, which Contents flushes and reads back whole. Count and Redraws then measure what
 * was written by counting newlines and carriage returns.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Progress.h"

namespace ffhost {
namespace {

// Everything written to a temporary stream, read back.
std::string Contents(std::FILE* stream) {
    // Flushing comes first so that buffered writes reach the file, and the rewind makes the read
    // start at byte 0.
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    for (int c; (c = std::fgetc(stream)) != EOF;) text += static_cast<char>(c);
    return text;
}

int Count(const std::string& text, const std::string& word) {
    int n = 0;
    // The search resumes one character after each match, so overlapping matches are counted too.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

// Worked numbers: 25 of 100 is a quarter of the 24 bar cells, so 6 '#'. 65 s prints as 1:05. The
// count is padded to the width of the total (" 25" against "100"). In the line form 12.44 rounds
// to 12.4, 5.2 s shows as "5 s", and 35/100 gives 35%.
TEST(Progress, TextsShowCountRateAndTimeLeft) {
    EXPECT_EQ(ProgressBarText(25, 100, 12.5, 65.0),
              "[######..................]  25/100  12.5 fps  1:05 left");
    EXPECT_EQ(ProgressBarText(100, 100, 30.0, 0.0),
              "[########################] 100/100  30.0 fps  0:00 left");
    EXPECT_EQ(ProgressLineText(35, 100, 12.44, 5.2), "frame 35/100 (35%), 12.4 fps, 5 s left");
}

TEST(Progress, StyleFollowsTheStreamAndQuiet) {
    // A true first argument always gives Silent; otherwise a true second argument gives Bar and a
    // false one gives Lines.
    EXPECT_EQ(ChooseProgressStyle(false, true), ProgressStyle::Bar);
    EXPECT_EQ(ChooseProgressStyle(false, false), ProgressStyle::Lines);
    EXPECT_EQ(ChooseProgressStyle(true, true), ProgressStyle::Silent);
    EXPECT_EQ(ChooseProgressStyle(true, false), ProgressStyle::Silent);
}

// Adding 0.5 s per frame makes 2 fps. A line at each tenth of 200 is one per 20 frames, so ten
// lines in all. At frame 20, 180 frames remain at 2 fps, which is 90 s.
TEST(Progress, PlainLinesAtEveryTenth) {
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    double now = 0.0;
    Progress progress(stream, ProgressStyle::Lines, 200, [&now] { return now; });
    for (int done = 1; done <= 200; ++done) {
        now += 0.5;  // 2 frames per second
        progress.Advance(done);
    }
    progress.Finish();
    const std::string text = Contents(stream);
    std::fclose(stream);
    EXPECT_EQ(Count(text, "\n"), 10) << text;
    EXPECT_EQ(Count(text, "\r"), 0);
    EXPECT_NE(text.find("frame 20/200 (10%), 2.0 fps, 90 s left\n"), std::string::npos) << text;
    EXPECT_NE(text.find("frame 200/200 (100%)"), std::string::npos);
}

// 100 frames in one simulated second, with at most ten redraws a second, gives about ten carriage
// returns. The range from 9 to 12 leaves room for the first and the final redraw.
TEST(Progress, BarRedrawsInPlaceAtMostTenTimesASecond) {
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    double now = 0.0;
    Progress progress(stream, ProgressStyle::Bar, 100, [&now] { return now; });
    for (int done = 1; done <= 100; ++done) {
        now += 0.01;  // 100 frames in one second
        progress.Advance(done);
    }
    progress.Finish();
    const std::string text = Contents(stream);
    std::fclose(stream);
    EXPECT_GE(Count(text, "\r"), 9);
    EXPECT_LE(Count(text, "\r"), 12);
    EXPECT_EQ(Count(text, "\n"), 1);                     // only the one that ends the bar
    EXPECT_NE(text.find("100/100"), std::string::npos);  // the last frame is always drawn
}

// The redraws of a bar, split at each carriage return.
std::vector<std::string> Redraws(const std::string& text) {
    std::vector<std::string> parts;
    for (std::size_t at = text.find('\r'); at != std::string::npos;) {
        const std::size_t next = text.find_first_of("\r\n", at + 1);
        parts.push_back(text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        at = next != std::string::npos && text[next] == '\r' ? next : std::string::npos;
    }
    return parts;
}

TEST(Progress, ShorterBarCoversTheOldOneAndNarrowTerminalsGetNoWrap) {
    // A columns value of 0 means no width limit, as the last FitToColumns check shows. Widths 30
    // and 12 force trimming at two sizes.
    for (int columns : {0, 30, 12}) {
        std::FILE* stream = std::tmpfile();
        ASSERT_NE(stream, nullptr);
        double now = 0.0;
        Progress progress(
            stream, ProgressStyle::Bar, 100, [&now] { return now; }, columns);
        now = 0.001;  // 1000 fps: a long rate
        progress.Advance(1);
        now = 10.0;  // 10 fps: a shorter one
        progress.Advance(100);
        progress.Finish();
        const std::vector<std::string> redraws = Redraws(Contents(stream));
        std::fclose(stream);
        ASSERT_EQ(redraws.size(), 2u) << columns;
        // The 10 fps text is shorter than the 1000 fps one, so the second redraw must be padded to
        // at least the first one's length, or its tail stays on screen.
        EXPECT_GE(redraws[1].size(), redraws[0].size()) << "stale characters stay visible: " << columns;
        if (columns > 0) {
            // Each line must be strictly shorter than the terminal width, one column less, so that
            // no redraw wraps.
            for (const std::string& line : redraws) EXPECT_LT(line.size(), std::size_t(columns)) << line;
        }
    }
    // Fitting into 20 columns drops the bracketed bar and the trailing " left", leaving 19
    // characters.
    EXPECT_EQ(FitToColumns("[####....]  5/10  2.0 fps  0:03 left", 20), "5/10  2.0 fps  0:03");
    EXPECT_EQ(FitToColumns("[##..] 1/2", 0), "[##..] 1/2");
}

TEST(Progress, SilentWritesNothing) {
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    Progress progress(stream, ProgressStyle::Silent, 10, [] { return 0.0; });
    for (int done = 1; done <= 10; ++done) progress.Advance(done);
    progress.Finish();
    EXPECT_EQ(Contents(stream), "");
    std::fclose(stream);
    // With a null stream and the Lines style, Advance must return without writing and without
    // crashing.
    Progress noStream(nullptr, ProgressStyle::Lines, 10, [] { return 0.0; });
    noStream.Advance(10);  // no stream: nothing to write to, and no crash
}

}  // namespace
}  // namespace ffhost
