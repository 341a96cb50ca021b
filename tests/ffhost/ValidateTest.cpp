// `ffhost validate` on our plug-in, on the well-behaved fixture effect and on builds of that
// fixture that each misbehave in one way: every check must be seen failing.
#include "FfhostRun.h"

namespace ffhost {
namespace {

std::string FaultFixture(const std::string& fault) {
    std::string path = FFHOST_FAULT_FIXTURE_PATTERN;
    path.replace(path.find('@'), 1, fault);
    return path;
}

// The line of one check in the readable report, or empty.
std::string CheckLine(const std::string& report, const std::string& verdictAndTitleStart) {
    const std::size_t at = report.find(verdictAndTitleStart);
    return at == std::string::npos ? std::string() : report.substr(at, report.find('\n', at) - at);
}

TEST(Validate, OurPluginRunsClean) {
    const RunResult run = RunFfhost({"validate", PluginPath()}, false);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Orv Fumaroleon (ID ZQ2K)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("14 passed, 0 warnings, 0 failed"), std::string::npos) << run.output;
}

TEST(Validate, WellBehavedFixturePassesAndJsonParsesAsOneObject) {
    const RunResult run = RunFfhost({"validate", "--json", FFHOST_FIXTURE_EFFECT}, false);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.rfind("{\n", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("\"id\": \"HFX1\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("{\"id\": \"lifecycle\", "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"failed\": 0\n}"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("\"result\": \"FAIL\""), std::string::npos) << run.output;
}

struct FaultCase {
    std::string fault;
    std::string failingCheck;  // the start of its title
    std::string evidence;      // words the evidence must hold
};

class ValidateFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(ValidateFaults, AreCaughtByTheirCheck) {
    const FaultCase& c = GetParam();
    const RunResult run = RunFfhost({"validate", FaultFixture(c.fault)}, false);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(CheckLine(run.output, "FAIL  " + c.failingCheck), "") << run.output;
    EXPECT_NE(run.output.find(c.evidence), std::string::npos) << run.output;
    // What the fault does not touch still passes.
    EXPECT_NE(CheckLine(run.output, "PASS  identity") + CheckLine(run.output, "PASS  parameter metadata"), "")
        << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValidateFaults,
    testing::Values(
        FaultCase{"leak_program", "instantiate, frames, resize", "current program: expected 0"},
        FaultCase{"bad_default", "parameter metadata", "'Gain': default 5 is outside its range 0 .. 2"},
        FaultCase{"display_name_overrun", "parameter metadata", "code 51 with maxToWrite 0 wrote byte 0"},
        FaultCase{"display_text_overrun", "code 7 display text", "no terminating zero within 16 bytes"},
        FaultCase{"keeps_default", "in-range values read back",
                  "'Gain': after setting 0 (accepted), inside its range, it holds 1"},
        FaultCase{"answers_everything", "unknown codes", "code 52 (unknown) answered 0, not FF_FAIL"},
        FaultCase{"gl_error_left", "no GL error left behind", "GL error left behind: GL_INVALID_OPERATION"},
        FaultCase{"leaks_texture", "repeated instantiate", "textures"},
        FaultCase{"colour_above_alpha", "output is valid", "colour above their alpha"},
        FaultCase{"nan_output", "output is valid", "NaN or infinity"},
        FaultCase{"single_instance", "two instances at once", "the second instance: "},
        FaultCase{"bad_identity", "identity", "plug-in type 7 is none of 0, 1, 2"},
        FaultCase{"broken_by_empty_input", "a frame with no input", "a normal frame afterwards failed"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.fault; });

// FFGL asks no plug-in to clamp: keeping what it is sent is worth a warning, no more.
TEST(Validate, StoringNaNIsAWarning) {
    const RunResult run = RunFfhost({"validate", FaultFixture("accepts_nan")}, false);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(CheckLine(run.output, "WARN  in-range values read back"), "") << run.output;
    EXPECT_NE(run.output.find("after setting NaN (accepted) it holds NaN"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace ffhost
