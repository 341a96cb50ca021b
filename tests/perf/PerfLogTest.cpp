/*
 * Drives PerfLog through whole frames with a fake clock and real GL work, inside a temporary tree
 * that stands in for every folder the log may choose. A global environment points the folder
 * variables into that tree and moves the working directory there before any test runs. Each
 * fixture then clears the files, moves the clock far ahead so the process-wide switch scan is due,
 * and calls FrameStart/FrameEnd around GPU clears. The tests cover when logging switches on and
 * off, which folder receives lines, the five-second window, clock jumps backwards, release of the
 * GPU queries, and failure to create the folder.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "FFGLPluginInfo.h"
#include "GLTestContext.h"
#include "PerfLog.h"
#include "RenderTarget.h"

namespace fs = std::filesystem;
using orv::fx::PerfLog;

namespace {

// The plugin registration the log reads its name from; "Perf Probe" is the name the expected log
// lines contain.
const CFFGLPluginInfo registration(nullptr,
                                   PluginIdentity{"TPRF", "Perf Probe", 2, 1, 1, 0, ff::TypeEffect, "", ""});

// Shared by the environment, the helpers and every test; set once in CandidateTree::SetUp.
fs::path treeRoot;

// Every candidate folder, and the working directory a bare "perf.log" would land in, lie in one
// temporary tree. Set up before the first frame, because the log builds its list once.
class CandidateTree : public testing::Environment {
public:
    // Must run before the first frame of any test, since the candidate list is built once per
    // process.
    void SetUp() override {
        treeRoot = fs::temp_directory_path() / ("orv-perf-" + std::to_string(getpid()));
        // Clears anything left by an earlier run that had the same process id.
        fs::remove_all(treeRoot);
        setenv("XDG_DOCUMENTS_DIR", (treeRoot / "documents").c_str(), 1);
        setenv("OneDrive", (treeRoot / "onedrive").c_str(), 1);
        setenv("USERPROFILE", (treeRoot / "profile").c_str(), 1);
        setenv("PUBLIC", (treeRoot / "public").c_str(), 1);
        unsetenv("FX_PERF");
        // Every candidate folder exists from the start; one test removes them and restores them at
        // its end.
        for (int i = 0; i < 4; ++i) fs::create_directories(Candidate(i));
        fs::create_directories(treeRoot / "working");
        previousDirectory_ = fs::current_path();
        // A bare "perf.log" written by mistake would land in "working", where the tests look for
        // it.
        fs::current_path(treeRoot / "working");
    }
    void TearDown() override {
        fs::current_path(previousDirectory_);
        fs::remove_all(treeRoot);
    }

    // As the candidate rule forms them: documents folder first, then OneDrive, profile, public.
    static std::string Candidate(int index) {
        static const char* const bases[] = {"documents", "onedrive/Documents", "profile/Documents",
                                            "public/Documents"};
        return (treeRoot / bases[index] / "OrvFX").string() + "/";
    }

private:
    fs::path previousDirectory_;
};
// gtest owns the environment object; registering it during static initialisation guarantees SetUp
// before the first test.
const testing::Environment* const candidateTree = testing::AddGlobalTestEnvironment(new CandidateTree);

std::string Candidate(int index) { return CandidateTree::Candidate(index); }

// The marker is a file named perf_on; its content does not matter to the tests.
void CreateMarker(int folder) { std::ofstream(Candidate(folder) + "perf_on") << "on\n"; }

// A missing log gives an empty vector, because the stream fails at once and getline reads nothing.
std::vector<std::string> LogLines(int folder) {
    std::ifstream file(Candidate(folder) + "perf.log", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// Lists files only, relative to the tree root, so the empty candidate folders count as no output.
std::vector<std::string> FilesInTree() {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(treeRoot)) {
        if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), treeRoot).string());
    }
    return files;
}

// Times are driven, not slept: each test starts far beyond every earlier one, so the
// process-wide scan is due at its first frame.
double fakeNow = 0.0;
double FakeClock() { return fakeNow; }

class PerfLogTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Rounds up and adds 1000 s, for example 1005.3 becomes 2006, so the previous test's scan
        // is long expired.
        base_ = fakeNow = std::ceil(fakeNow) + 1000.0;
        unsetenv("FX_PERF");
        // Removes files but keeps the folders, so each test starts with candidates present and no
        // marker or log.
        for (const std::string& file : FilesInTree()) fs::remove(treeRoot / file);
        ASSERT_TRUE(orv::fx::CreateTarget(work_, 1024, 1024, GL_RGBA8));
    }
    void TearDown() override {
        log_.ReleaseGL();
        orv::fx::ReleaseTarget(work_);
        unsetenv("FX_PERF");
    }

    // One drawn frame beginning at `at`, 2 ms of it inside the hook, with some GPU work.
    void Frame(PerfLog& log, double at) {
        fakeNow = at;
        log.FrameStart();
        for (int i = 0; i < 4; ++i) orv::fx::ClearTarget(work_);
        // Advancing the clock before FrameEnd puts exactly 2 ms of CPU time in every frame.
        fakeNow = at + 0.002;
        log.FrameEnd(640, 360, 1.0f);
        glFinish();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    void Frame(double at) { Frame(log_, at); }
    // Frames every `step` seconds from `from` up to, not including, `to`.
    void Frames(double from, double to, double step = 0.1) {
        // The 1e-6 margin absorbs rounding in from + i * step, so the frame at `to` is left out:
        // from base_+0.5 to base_+3.0 gives 25 frames, 0.5 to 2.9.
        for (int i = 0; from + i * step < to - 1e-6; ++i) Frame(from + i * step);
    }

    // The log reads time only through FakeClock, so the tests set time by assigning fakeNow.
    PerfLog log_{FakeClock};
    double base_ = 0.0;
    orv::fx::RenderTarget work_;
};

TEST_F(PerfLogTest, WithoutVariableOrMarkerNothingIsMeasuredOrWritten) {
    Frames(base_, base_ + 12.0);
    EXPECT_FALSE(log_.Active());
    EXPECT_FALSE(log_.QueriesMade());
    EXPECT_EQ(log_.LogFolder(), "");
    EXPECT_EQ(FilesInTree(), std::vector<std::string>{});
}

// The scan at base_ finds nothing; the marker then waits for the scan at base_+3.0. That frame
// opens the window, which the frame at base_+8.0 closes.
TEST_F(PerfLogTest, MarkerInSecondFolderSwitchesOnAtTheNextRecheckAndOffAgain) {
    Frame(base_);
    CreateMarker(1);
    Frames(base_ + 0.5, base_ + 3.0);
    EXPECT_FALSE(log_.Active()) << "switches are re-read at most every 3 s";

    Frame(base_ + 3.0);
    EXPECT_TRUE(log_.Active());
    EXPECT_EQ(log_.LogFolder(), Candidate(1));
    Frames(base_ + 3.1, base_ + 8.05);
    ASSERT_EQ(LogLines(1).size(), 1u);
    EXPECT_NE(LogLines(1)[0].find("  Perf Probe          640x360   scale 100%"), std::string::npos)
        << LogLines(1)[0];

    // After the marker is removed, logging stays on until the next scan at base_+9.0, and the
    // window then cut short writes no line.
    fs::remove(Candidate(1) + "perf_on");
    Frames(base_ + 8.1, base_ + 9.0);
    EXPECT_TRUE(log_.Active());
    Frame(base_ + 9.0);
    EXPECT_FALSE(log_.Active());
    EXPECT_EQ(log_.LogFolder(), "");
    Frames(base_ + 9.1, base_ + 20.0);
    EXPECT_EQ(LogLines(1).size(), 1u);
}

// variable sets FX_PERF; markers lists candidate indices that get a perf_on file; expectedFolder
// is the only one that may receive a line.
struct FolderCase {
    const char* name;
    bool variable;
    std::vector<int> markers;
    int expectedFolder;
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class PerfLogFolder : public PerfLogTest, public testing::WithParamInterface<FolderCase> {};

TEST_P(PerfLogFolder, LinesGoToTheChosenFolderOnly) {
    const FolderCase& c = GetParam();
    // An empty value still switches logging on, so only the variable's presence matters.
    if (c.variable) setenv("FX_PERF", "", 1);
    for (int marker : c.markers) CreateMarker(marker);
    Frames(base_, base_ + 5.05);
    EXPECT_EQ(log_.LogFolder(), Candidate(c.expectedFolder));
    for (int folder = 0; folder < 4; ++folder) {
        EXPECT_EQ(LogLines(folder).size(), folder == c.expectedFolder ? 1u : 0u) << "folder " << folder;
    }
    EXPECT_FALSE(fs::exists(treeRoot / "working" / "perf.log"));
}

// Alone the variable picks folder 0, a marker wins over that default, and among markers the first
// in candidate order wins.
INSTANTIATE_TEST_SUITE_P(Cases, PerfLogFolder,
                         testing::Values(FolderCase{"VariableAloneUsesTheFirstFolder", true, {}, 0},
                                         FolderCase{"VariableWithMarkerInLastFolder", true, {3}, 3},
                                         FolderCase{"FirstMarkerInOrderWins", false, {3, 2}, 2}));

// Frames 0 to 299 end at most 4.985 s in, so no line yet; frame 300 starts at 5.0 and closes the
// window.
TEST_F(PerfLogTest, FiveSecondWindowWritesOneLineWithGpuAndCpuTimes) {
    CreateMarker(1);
    const auto frameAt = [this](int k) { return base_ + k / 60.0; };
    for (int k = 0; k < 300; ++k) Frame(frameAt(k));
    EXPECT_EQ(LogLines(1).size(), 0u);
    Frame(frameAt(300));  // ends 5.002 s after the window opened
    ASSERT_EQ(LogLines(1).size(), 1u);

    // 301 frames in 5.002 s; every frame spent 2 ms in the hook.
    const std::regex line(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  Perf Probe          640x360   scale 100%   60\.2 fps  )"
        R"(gpu +(-?\d+\.\d\d) ms \(max +(\d+\.\d\d)\)  cpu  2\.00 ms \(max  2\.00\))");
    // The match points into the text, so the text must outlive it.
    const std::string written = LogLines(1)[0];
    std::smatch fields;
    ASSERT_TRUE(std::regex_match(written, fields, line)) << written;
    const double gpuAverage = std::stod(fields[1]);
    const double gpuMax = std::stod(fields[2]);
    // Each frame was finished before the next began, so every timestamp pair was readable.
    EXPECT_GT(gpuAverage, 0.0) << written;
    EXPECT_LE(gpuAverage, gpuMax);
    EXPECT_LT(gpuMax, 1000.0);

    // The second window opened at frame 300 closes within these 301 further frames, adding exactly
    // one line.
    for (int k = 301; k <= 601; ++k) Frame(frameAt(k));
    EXPECT_EQ(LogLines(1).size(), 2u);
}

// log_ scanned at base_, so the next scan is due at base_+3. The scan time is process-wide, so the
// new logs share it: 8 s behind it still waits, and 11 s behind counts as the clock running
// backwards and rescans.
TEST_F(PerfLogTest, ClockMoreThanTenSecondsBehindTheScanRescansAtOnce) {
    Frame(base_);
    CreateMarker(1);
    PerfLog slightlyBehind(FakeClock);
    Frame(slightlyBehind, base_ - 5.0);
    EXPECT_FALSE(slightlyBehind.Active()) << "the scan 8 s ahead still stands";
    PerfLog farBehind(FakeClock);
    Frame(farBehind, base_ - 8.0);
    EXPECT_TRUE(farBehind.Active()) << "a scan 11 s ahead means the clock went back";
    EXPECT_EQ(farBehind.LogFolder(), Candidate(1));
    slightlyBehind.ReleaseGL();
    farBehind.ReleaseGL();
}

// Releasing before any queries exist must do nothing; queries are made only on active frames.
TEST_F(PerfLogTest, ReleaseGLDropsTheQueriesUntilTheNextActiveFrame) {
    log_.ReleaseGL();
    EXPECT_FALSE(log_.QueriesMade());
    CreateMarker(0);
    Frames(base_, base_ + 1.0);
    EXPECT_TRUE(log_.QueriesMade());

    log_.ReleaseGL();
    EXPECT_FALSE(log_.QueriesMade());
    EXPECT_TRUE(log_.Active());
    // Queries are made again on the first frame after release. The regex allows no minus sign, so
    // the line shows measured GPU time, not -1.00.
    Frames(base_ + 1.0, base_ + 5.05);
    EXPECT_TRUE(log_.QueriesMade());
    ASSERT_EQ(LogLines(0).size(), 1u);
    const std::string written = LogLines(0)[0];
    std::smatch gpu;
    ASSERT_TRUE(std::regex_search(written, gpu, std::regex(R"(gpu +(\d+\.\d\d) ms)"))) << written;
    EXPECT_LT(std::stod(gpu[1]), 1000.0);
}

// "FX_PERF" with no folder yet (a fresh HOME, say): the first candidate, and no other, is made
// before the first write; when even that is impossible the loss is said once on standard error.
TEST_F(PerfLogTest, VariableAloneMakesTheFirstFolderOrSaysOnceThatItCannot) {
    // With no candidate folder left, only folder 0 may be created, and only because a line needs
    // it.
    for (const char* base : {"documents", "onedrive", "profile", "public"}) fs::remove_all(treeRoot / base);
    setenv("FX_PERF", "", 1);
    Frames(base_, base_ + 5.05);
    EXPECT_EQ(LogLines(0).size(), 1u);
    for (const char* base : {"onedrive", "profile", "public"})
        EXPECT_FALSE(fs::exists(treeRoot / base)) << base;

    fs::remove_all(treeRoot / "documents");
    // A plain file where the documents folder belongs makes creation fail. Frames over the next 10
    // s close two windows, yet the message must appear once and no file may go elsewhere.
    std::ofstream(treeRoot / "documents") << "a file where the folder should be\n";
    testing::internal::CaptureStderr();
    Frames(base_ + 5.1, base_ + 15.15);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "OrvFX: cannot write the performance log " + Candidate(0) + "perf.log\n");
    EXPECT_FALSE(fs::exists(treeRoot / "working" / "perf.log"));

    // Restores the tree the other tests expect.
    fs::remove(treeRoot / "documents");
    for (int i = 0; i < 4; ++i) fs::create_directories(Candidate(i));
}

}  // namespace
