// `ffhost validate` on our plug-in, on the well-behaved fixture effect, on builds of that
// fixture that each misbehave in one way (every check must be seen failing, in its own words),
// on libraries that cannot be loaded, and with the options that choose and repeat checks.
#include <fstream>

#include "FfhostRun.h"

namespace ffhost {
namespace {

std::string FaultFixture(const std::string& fault) {
    std::string path = FFHOST_FAULT_FIXTURE_PATTERN;
    path.replace(path.find('@'), 1, fault);
    return path;
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A report in JSON that was written to its end: one object, totals last.
void ExpectWholeJson(const RunResult& run, int failed) {
    EXPECT_EQ(run.output.rfind("{\n", 0), 0u) << run.output;
    EXPECT_TRUE(Holds(run.output, "\"failed\": " + std::to_string(failed) + "\n}\n")) << run.output;
    EXPECT_EQ(run.output.size(), run.output.rfind("}\n") + 2) << run.output;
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
    EXPECT_NE(run.output.find("24 passed, 0 warnings, 0 failed"), std::string::npos) << run.output;
}

TEST(Validate, WellBehavedFixturePassesAndJsonParsesAsOneObject) {
    const RunResult run = RunFfhost({"validate", "--json", FFHOST_FIXTURE_EFFECT}, false);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.rfind("{\n", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("\"id\": \"HFX1\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("{\"id\": \"lifecycle\", "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("\"result\": \"FAIL\""), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("\"result\": \"WARN\""), std::string::npos) << run.output;
    // What CI wants to know besides the verdicts: which ffhost, which driver, how long each took.
    EXPECT_TRUE(Holds(run.output, "\"ffhost\": \"")) << run.output;
    EXPECT_TRUE(Holds(run.output, "\"renderer\": \"llvmpipe")) << run.output;
    EXPECT_EQ(Occurrences(run.output, "\"seconds\": "), 24u) << run.output;
    ExpectWholeJson(run, 0);
}

struct FaultCase {
    std::string fault;
    std::string check;         // the check that must catch it, run with identity alone
    std::string failingCheck;  // the start of its title
    std::string evidence;      // words the evidence must hold
    std::vector<std::string> options = {};
};

class ValidateFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(ValidateFaults, AreCaughtByTheirCheckInTextAndJson) {
    const FaultCase& c = GetParam();
    std::vector<std::string> args = {"validate", FaultFixture(c.fault), "--only", "identity," + c.check};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult run = RunFfhost(args, false);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(CheckLine(run.output, "FAIL  " + c.failingCheck), "") << run.output;
    EXPECT_TRUE(Holds(run.output, c.evidence)) << run.output;
    // What the fault does not touch still passes.
    if (c.check != "identity") {
        EXPECT_NE(CheckLine(run.output, "PASS  the library loads"), "") << run.output;
    }
    EXPECT_TRUE(Holds(run.output, "1 failed\n")) << run.output;

    args.push_back("--json");
    const RunResult json = RunFfhost(args, false);
    EXPECT_EQ(json.exitCode, 1) << json.output;
    EXPECT_TRUE(Holds(json.output, "{\"id\": \"" + c.check + "\", ")) << json.output;
    ExpectWholeJson(json, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValidateFaults,
    testing::Values(
        FaultCase{"leak_program", "lifecycle", "instantiate, frames, resize", "current program: expected 0"},
        FaultCase{"bad_default", "parameters", "parameter metadata",
                  "'Gain': default 5 is outside its range 0 .. 2"},
        FaultCase{"display_name_overrun", "display-names", "display names (code 51)",
                  "code 51 with maxToWrite 0 wrote byte 0"},
        FaultCase{"display_text_overrun", "display-text", "code 7 display text",
                  "no terminating zero within 16 bytes"},
        FaultCase{"keeps_default", "values", "in-range values",
                  "'Gain': after setting 0 (accepted), inside its range, it holds 1"},
        FaultCase{"answers_everything", "bad-calls", "unknown codes",
                  "code 52 (unknown) answered 0, not FF_FAIL"},
        FaultCase{"gl_error_left", "gl-errors", "no GL error left behind",
                  "GL error left behind: GL_INVALID_OPERATION"},
        FaultCase{"leaks_texture", "gl-objects", "repeated instantiate", "textures"},
        FaultCase{"colour_above_alpha", "output", "output is valid", "colour above their alpha"},
        FaultCase{"nan_output", "output", "output is valid", "NaN or infinity"},
        FaultCase{"single_instance", "two-instances", "two instances at once", "the second instance: "},
        FaultCase{"bad_identity", "identity", "the library loads", "plug-in type 7 is none of 0, 1, 2"},
        FaultCase{"broken_by_empty_input", "missing-input", "a frame with no input",
                  "a normal frame afterwards failed"},
        FaultCase{"leaks_on_resize", "resize-leaks", "resizes of a live instance",
                  "after 4 more resizes (320x180 to 200x120 and back) of one live instance: objects made at "
                  "each resize (code 23) and never freed"},
        FaultCase{"grows_every_frame", "frame-growth", "frames of a live instance",
                  " over 8 frames of one live instance: objects made every frame (code 17)"},
        FaultCase{"slow_frame",
                  "frame-time",
                  "every frame within the frame budget",
                  "frame 2 took 3",
                  {"--frame-budget", "150"}},
        FaultCase{"draws_quarter", "coverage", "every pixel of the viewport drawn",
                  "frame 3 left 75% of the 320x180 viewport undrawn (x 0..319, y 0..179"},
        FaultCase{"rounds_read_back", "values", "in-range values", "parameter 0 'Gain': after setting "},
        FaultCase{"ignores_padding", "padded-input", "an input texture larger than its picture",
                  "with its input in a padded texture (hardware 512x256 for a 320x180 picture)"},
        FaultCase{"thread_bound", "threads", "instantiated on one thread, drawn on another",
                  "instantiated on one thread, drawn on another: code 17 (process OpenGL) failed"},
        FaultCase{"shared_program", "two-contexts", "instances in two GL contexts",
                  "the instance in a second context drew nothing where the first context's instances agree"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.fault; });

// A crash names the call and the parameter and value being set, and the values check goes on with
// the parameters after that one in a new process.
TEST(Validate, CrashOnOneParameterIsNamedAndTheOthersAreStillChecked) {
    const RunResult run = RunFfhost({"validate", FaultFixture("aborts_on_value"), "--only", "values"}, false);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(
        Holds(run.output, "aborted (SIGABRT) during code 8 (set parameter), parameter 0 'Gain' set to +inf"))
        << run.output;
    EXPECT_TRUE(Holds(run.output, "after setting a value far above the range (accepted): Leak holds 33"))
        << run.output;
}

// FFGL asks no plug-in to clamp: keeping what it is sent is worth a warning, no more, and one
// line per kind of value for all the parameters that keep it; --strict makes it fail the run.
TEST(Validate, StoringNaNIsAWarningOfOneLineUnlessStrict) {
    const std::vector<std::string> args = {"validate", FaultFixture("accepts_nan"), "--only",
                                           "identity,values"};
    const RunResult run = RunFfhost(args, false);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(CheckLine(run.output, "WARN  in-range values"), "") << run.output;
    EXPECT_TRUE(Holds(run.output, "after setting NaN (accepted): Gain holds NaN, Leak holds ")) << run.output;
    EXPECT_TRUE(Holds(run.output,
                      "after setting a value far above the range (accepted): Gain holds 22, Leak holds "
                      "33 (hosts send"))
        << run.output;
    EXPECT_EQ(Occurrences(run.output, "after setting NaN"), 1u) << run.output;
    EXPECT_TRUE(Holds(run.output, "1 passed, 1 warning, 0 failed\n")) << run.output;

    std::vector<std::string> strict = args;
    strict.push_back("--strict");
    const RunResult failing = RunFfhost(strict, false);
    EXPECT_EQ(failing.exitCode, 1) << failing.output;
    EXPECT_TRUE(Holds(failing.output, "1 passed, 1 warning, 0 failed (--strict: warnings fail)"))
        << failing.output;
}

// A plug-in that never initialises GLEW works in Linux hosts, which share theirs: a warning whose
// advice names the results of glewInit to take as success.
TEST(Validate, PluginRelyingOnTheHostsGlewIsAWarningWithTheCodesToAccept) {
    const RunResult run = RunFfhost({"validate", KindFixture("no_glew"), "--only", "glew"}, false);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(CheckLine(run.output, "WARN  GL functions loaded by the plug-in itself"), "") << run.output;
    EXPECT_TRUE(Holds(run.output, "during code 18 (instantiate GL)")) << run.output;
    EXPECT_TRUE(Holds(run.output, "works only in hosts that initialise GLEW themselves")) << run.output;
    EXPECT_TRUE(Holds(run.output, "take 0 (GLEW_OK) and 4 (GLEW_ERROR_NO_GLX_DISPLAY")) << run.output;
}

// One cause, one line: an instance that cannot be made fails once, with what the plug-in printed,
// and the checks that needed an instance are counted under it.
struct BlockedCase {
    std::string plugin;
    std::string evidence;  // in the text report; in the JSON without the log's "| " prefix
};

class ValidateBlocked : public testing::TestWithParam<BlockedCase> {};

TEST_P(ValidateBlocked, InstantiateFailsOnceAndTheRestIsNotRun) {
    const RunResult run = RunFfhost({"validate", GetParam().plugin}, false);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(CheckLine(run.output, "FAIL  an instance is made and released"), "") << run.output;
    EXPECT_TRUE(Holds(run.output, GetParam().evidence)) << run.output;
    EXPECT_EQ(Occurrences(run.output, "FAIL  "), 1u) << run.output;
    EXPECT_TRUE(
        Holds(run.output,
              "not run because instantiate failed: display-names, display-text, values, events, glew, "))
        << run.output;
    EXPECT_TRUE(Holds(run.output, "3 passed, 0 warnings, 1 failed, 20 not run\n")) << run.output;

    const RunResult json = RunFfhost({"validate", "--json", GetParam().plugin}, false);
    EXPECT_EQ(json.exitCode, 1) << json.output;
    const std::string& evidence = GetParam().evidence;
    EXPECT_TRUE(Holds(json.output, evidence.rfind("| ", 0) == 0 ? evidence.substr(2) : evidence))
        << json.output;
    EXPECT_EQ(Occurrences(json.output, "\"not_run_because\": \"instantiate\""), 20u) << json.output;
    ExpectWholeJson(json, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValidateBlocked,
    testing::Values(
        // A shader the driver refuses: its compile log is in the report, once.
        BlockedCase{FFHOST_FAILING_FIXTURE, "| Fragment Shader error: 0:12(3): fixture compile failure"},
        // The SDK's own check of glewInit, which refuses what GLEW says on an EGL context.
        BlockedCase{FaultFixture("glew_strict"), "take 0 (GLEW_OK) and 4 (GLEW_ERROR_NO_GLX_DISPLAY"}),
    [](const testing::TestParamInfo<BlockedCase>& info) { return std::to_string(info.index); });

class ValidateLibraries : public ScratchFolder {};

// Libraries that cannot be loaded, or are no FFGL plug-in, crash no loader of ours: one FAIL
// that says why, every other check not run, text and JSON whole.
TEST_F(ValidateLibraries, ThatCannotBeLoadedGiveACompleteReport) {
    const std::vector<char> whole = FileBytes(FFHOST_FIXTURE_EFFECT);
    // Cut inside the parts that are mapped: the loader reads past the end of the file.
    std::ofstream(Path("truncated.so"), std::ios::binary).write(whole.data(), 8192);
    std::ofstream(Path("text.so")) << "not a library\n";
    const std::pair<std::string, std::string> cases[] = {
        {Str("truncated.so"), "while loading the library: a truncated or damaged file"},
        {Str("text.so"), "the library cannot be loaded as an FFGL plug-in"},
        {FFHOST_NO_EXPORTS_FIXTURE, "plugMain"},
    };
    for (const auto& [library, words] : cases) {
        const RunResult run = RunFfhost({"validate", library}, false);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_TRUE(Holds(run.output, words)) << run.output;
        EXPECT_TRUE(Holds(run.output, "not run because identity failed: instantiate, parameters, "))
            << run.output;
        EXPECT_TRUE(Holds(run.output, "0 passed, 0 warnings, 1 failed, 23 not run\n")) << run.output;
        const RunResult json = RunFfhost({"validate", "--json", library}, false);
        EXPECT_EQ(json.exitCode, 1) << json.output;
        EXPECT_TRUE(Holds(json.output, "\"not_run\": 23")) << json.output;
        ExpectWholeJson(json, 1);
    }
}

// From the second round on, a random parameter changes before every frame: the fixture's Leak
// option, set to one of its leaking values, shows in the GL state. The same seed, the same run.
TEST(Validate, RepeatedRoundsChangeParametersBetweenFramesAsTheSeedSays) {
    const std::vector<std::string> args = {
        "validate", FFHOST_FIXTURE_EFFECT, "--only", "lifecycle", "--repeat", "3", "--seed", "3"};
    const RunResult run = RunFfhost(args, false);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(Holds(run.output, "PASS  instantiate, frames, resize")) << run.output;
    EXPECT_TRUE(Holds(run.output, "round 3 of 3, in random order\nFAIL  instantiate, frames, resize"))
        << run.output;
    EXPECT_EQ(RunFfhost(args, false).output, run.output);
}

class ValidateOptions : public ScratchFolder {};

TEST_F(ValidateOptions, OnlySkipRepeatAndJunit) {
    const RunResult skipped = RunFfhost(
        {"validate", FFHOST_FIXTURE_EFFECT, "--only", "identity,values,bad-calls", "--skip", "values"},
        false);
    EXPECT_EQ(skipped.exitCode, 0) << skipped.output;
    EXPECT_TRUE(Holds(skipped.output, "2 passed, 0 warnings, 0 failed\n")) << skipped.output;
    EXPECT_FALSE(Holds(skipped.output, "in-range values")) << skipped.output;

    const RunResult unknown = RunFfhost({"validate", FFHOST_FIXTURE_EFFECT, "--only", "valeus"}, true);
    EXPECT_EQ(unknown.exitCode, 2) << unknown.output;
    EXPECT_TRUE(Holds(unknown.output, "--only: 'valeus' is no check's name; did you mean 'values'?"))
        << unknown.output;

    // Round 2 draws with random parameter changes between frames, in an order the seed decides.
    const RunResult repeated = RunFfhost({"validate", FFHOST_FIXTURE_EFFECT, "--only", "identity,frame-time",
                                          "--repeat", "2", "--seed", "7", "--junit", Str("v.xml")},
                                         false);
    EXPECT_EQ(repeated.exitCode, 0) << repeated.output;
    EXPECT_TRUE(Holds(repeated.output, "seed 7\n")) << repeated.output;
    EXPECT_TRUE(Holds(repeated.output, "round 2 of 2, in random order")) << repeated.output;
    EXPECT_TRUE(Holds(repeated.output, "4 passed, 0 warnings, 0 failed\n")) << repeated.output;
    const std::vector<char> bytes = FileBytes(Path("v.xml"));
    const std::string xml(bytes.begin(), bytes.end());
    EXPECT_TRUE(Holds(xml, "<testsuite name=\"ffhost validate ")) << xml;
    EXPECT_TRUE(Holds(xml, "tests=\"4\" failures=\"0\"")) << xml;
    EXPECT_TRUE(
        Holds(xml, "<testcase classname=\"ffhost.validate.Host Fixture\" name=\"frame-time (round 2)\""))
        << xml;
    EXPECT_EQ(xml.size(), xml.rfind("</testsuites>\n") + 14) << xml;

    const RunResult failing = RunFfhost(
        {"validate", FaultFixture("bad_default"), "--only", "parameters", "--junit", Str("f.xml")}, false);
    EXPECT_EQ(failing.exitCode, 1) << failing.output;
    const std::vector<char> failed = FileBytes(Path("f.xml"));
    EXPECT_TRUE(Holds(std::string(failed.begin(), failed.end()),
                      "<failure message=\"FAIL: parameter 0 'Gain': default 5"))
        << std::string(failed.begin(), failed.end());
}

}  // namespace
}  // namespace ffhost
