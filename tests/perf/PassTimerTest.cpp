/*
 * Checks the pass timer's GPU timing in a live GL context. The fixture sends the timer's output to
 * a temporary file and switches the timer on. Frames drives whole frames that start each section
 * in order, with clears only in "main". PrintedLines and Values read the report lines back and
 * parse them. The tests cover one report per 30 frames, exact zeros for sections that draw
 * nothing, when a GL_TIME_ELAPSED query is open, that no query object outlives the frames, that
 * switching on again mid-frame restarts the count, and that a host's running timer query is left
 * alone.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "PassTimer.h"
#include "RenderTarget.h"

using orv::fx::PassTimer;

namespace {

class PassTimerTest : public GLTest {
protected:
    // The context must exist before the target is made, and output is set before the timer is
    // switched on.
    void SetUp() override {
        GLTest::SetUp();
        output_ = std::tmpfile();
        ASSERT_NE(output_, nullptr);
        PassTimer::SetOutput(output_);
        PassTimer::Enable(true);
        // Large enough that four clears take measurable GPU time in "main".
        ASSERT_TRUE(orv::fx::CreateTarget(work_, 1024, 1024, GL_RGBA8));
    }
    // The timer is switched off and pointed away from the file before the file is closed.
    void TearDown() override {
        PassTimer::Enable(false);
        PassTimer::SetOutput(nullptr);
        if (output_) std::fclose(output_);
        orv::fx::ReleaseTarget(work_);
    }

    // Starts the first `sections` sections in order, with GPU work only in "main", and reports.
    void Frames(int count, int sections = PassTimer::kSectionCount) {
        for (int frame = 0; frame < count; ++frame) {
            for (int section = 0; section < sections; ++section) {
                PassTimer::SectionStart(section);
                if (section == PassTimer::SectionIndex("main")) {
                    PassTimer::SectionDraws();
                    for (int i = 0; i < 4; ++i) orv::fx::ClearTarget(work_);
                }
            }
            PassTimer::Report();
            ASSERT_EQ(OpenQuery(), 0) << "the report closes the last section's timing";
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Name of the active GL_TIME_ELAPSED query, or 0 when none; −1 remains only if the query call
    // itself fails.
    static GLint OpenQuery() {
        GLint query = -1;
        glGetQueryiv(GL_TIME_ELAPSED, GL_CURRENT_QUERY, &query);
        return query;
    }

    // Flushes, rereads the whole file from the start and splits it after each newline, keeping the
    // newline that Values' pattern needs. Seeking back to the end lets later reports append.
    std::vector<std::string> PrintedLines() {
        std::fflush(output_);
        std::rewind(output_);
        std::vector<std::string> lines;
        std::string line;
        for (int c; (c = std::fgetc(output_)) != EOF;) {
            line.push_back(static_cast<char>(c));
            if (c == '\n') lines.push_back(std::move(line)), line.clear();
        }
        if (!line.empty()) lines.push_back(line);
        std::fseek(output_, 0, SEEK_END);
        return lines;
    }

    // The eight per-frame averages of a report line, or nothing when it does not match.
    static std::vector<double> Values(const std::string& line) {
        // regex_match needs the whole line to match: the eight labels in report order, each
        // followed by exactly three decimals.
        const std::regex format(
            R"(passes ms: stab (\d+\.\d{3}) fields (\d+\.\d{3}) hist (\d+\.\d{3}) pre (\d+\.\d{3}) )"
            R"(state (\d+\.\d{3}) main (\d+\.\d{3}) blit (\d+\.\d{3}) debris (\d+\.\d{3})\n)");
        std::smatch match;
        if (!std::regex_match(line, match, format)) return {};
        std::vector<double> values;
        for (int i = 1; i <= PassTimer::kSectionCount; ++i) values.push_back(std::stod(match[i]));
        return values;
    }

    std::FILE* output_ = nullptr;
    orv::fx::RenderTarget work_;
};

TEST_F(PassTimerTest, PrintsOneLineOfEightAveragesPerThirtyFrames) {
    // The 30th frame prints the first line and the next 30 frames print exactly one more, so the
    // count restarts after each report; values[5] is "main".
    Frames(29);
    EXPECT_TRUE(PrintedLines().empty());
    Frames(1);
    ASSERT_EQ(PrintedLines().size(), 1u);
    const std::vector<double> values = Values(PrintedLines()[0]);
    ASSERT_EQ(values.size(), 8u) << PrintedLines()[0];
    EXPECT_GT(values[5], 0.0) << "main cleared a 1024 x 1024 target four times";

    Frames(30);
    ASSERT_EQ(PrintedLines().size(), 2u);
    EXPECT_EQ(Values(PrintedLines()[1]).size(), 8u) << PrintedLines()[1];
}

// Sections left out, and sections started that draw nothing, report exactly 0: the empty
// sections beside "main" are not charged with its work.
TEST_F(PassTimerTest, SectionsNotStartedOrDrawingNothingReportZero) {
    // First, frames that stop after "main" and leave later sections unstarted; then frames that
    // start all eight sections with only "main" drawing.
    for (const int sections : {PassTimer::SectionIndex("main") + 1, PassTimer::kSectionCount}) {
        const std::size_t before = PrintedLines().size();
        Frames(30, sections);
        ASSERT_EQ(PrintedLines().size(), before + 1);
        const std::vector<double> values = Values(PrintedLines().back());
        ASSERT_EQ(values.size(), 8u) << PrintedLines().back();
        for (int i = 0; i < PassTimer::kSectionCount; ++i) {
            if (i == PassTimer::SectionIndex("main")) {
                EXPECT_GT(values[i], 0.0) << PassTimer::kSectionLabels[i];
            } else {
                EXPECT_EQ(values[i], 0.0) << PassTimer::kSectionLabels[i];
            }
        }
    }
}

TEST_F(PassTimerTest, OnlyKnownSectionsOpenATiming) {
    // Out-of-range indices open nothing. A known section opens a query only once SectionDraws is
    // called, and Report closes it.
    PassTimer::SectionStart(-1);
    PassTimer::SectionStart(PassTimer::kSectionCount);
    EXPECT_EQ(OpenQuery(), 0);
    PassTimer::SectionStart(3);
    EXPECT_EQ(OpenQuery(), 0) << "no timing before the section draws";
    PassTimer::SectionDraws();
    EXPECT_NE(OpenQuery(), 0);
    PassTimer::Report();
    EXPECT_EQ(OpenQuery(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The host's context gets back every query a frame made, and a second context never sees names
// made in the first.
TEST_F(PassTimerTest, FramesLeaveNoQueryObjectBehind) {
    Frames(3);
    // Leaves a query open mid-frame; Enable(true) then closes it, as the mid-frame test checks,
    // before every name below 4096 is checked for a live query.
    PassTimer::SectionStart(0);
    PassTimer::SectionDraws();
    PassTimer::Enable(true);
    int live = 0;
    for (GLuint name = 1; name < 4096; ++name) live += glIsQuery(name) ? 1 : 0;
    EXPECT_EQ(live, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PassTimerTest, SwitchedOffItTimesAndPrintsNothing) {
    // Switched off, SectionStart opens no query and 30 reports print nothing.
    PassTimer::Enable(false);
    for (int frame = 0; frame < 30; ++frame) {
        PassTimer::SectionStart(0);
        EXPECT_EQ(OpenQuery(), 0);
        PassTimer::Report();
    }
    EXPECT_TRUE(PrintedLines().empty());
}

TEST_F(PassTimerTest, SwitchingOnMidFrameClosesTheOpenTimingAndStartsAFreshCount) {
    Frames(20);
    PassTimer::SectionStart(0);
    PassTimer::SectionDraws();
    // Enable(true) mid-frame closes the open query and drops the 20 frames counted so far: 29 more
    // frames print nothing and the 30th prints.
    PassTimer::Enable(true);
    EXPECT_EQ(OpenQuery(), 0);
    Frames(29);
    EXPECT_TRUE(PrintedLines().empty());
    Frames(1);
    EXPECT_EQ(PrintedLines().size(), 1u);
}

// A timer query the host keeps running across the frame: no section is timed, and the host's
// query runs on to its own end without an error.
TEST_F(PassTimerTest, AHostTimerQueryRunningAcrossTheFrameIsLeftRunning) {
    GLuint hostQuery = 0;
    glGenQueries(1, &hostQuery);
    glBeginQuery(GL_TIME_ELAPSED, hostQuery);
    // With the host's query active, every section draws, yet the active query stays the host's;
    // the single report after 30 frames shows all zeros.
    for (int frame = 0; frame < 30; ++frame) {
        for (int section = 0; section < PassTimer::kSectionCount; ++section) {
            PassTimer::SectionStart(section);
            PassTimer::SectionDraws();
            orv::fx::ClearTarget(work_);
            ASSERT_EQ(OpenQuery(), static_cast<GLint>(hostQuery));
        }
        PassTimer::Report();
        ASSERT_EQ(OpenQuery(), static_cast<GLint>(hostQuery));
    }
    glEndQuery(GL_TIME_ELAPSED);
    GLuint64 nanoseconds = 0;
    // GL_QUERY_RESULT waits for the result, and the clears make it positive.
    glGetQueryObjectui64v(hostQuery, GL_QUERY_RESULT, &nanoseconds);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_GT(nanoseconds, 0u);
    glDeleteQueries(1, &hostQuery);
    ASSERT_EQ(PrintedLines().size(), 1u);
    EXPECT_EQ(Values(PrintedLines()[0]), std::vector<double>(PassTimer::kSectionCount, 0.0));
}

}  // namespace
