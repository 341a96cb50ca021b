// ffhost run as a separate process: exit codes, messages and what info prints.
#include <algorithm>
#include <fstream>

#include "FfhostRun.h"
#include "PngFile.h"

namespace ffhost {
namespace {

struct ExitCase {
    // The label names the test instance. Every word in `mentions` must appear in the output and
    // none of the words in `absent`.
    std::string label;
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> mentions;
    std::vector<std::string> absent = {};
};

// Each table case gets its own fresh scratch folder from ScratchFolder.
class ExitCodes : public ScratchFolder, public testing::WithParamInterface<ExitCase> {};

// "@" in an argument stands for the scratch folder, "PLUGIN" for the plug-in under test.
std::vector<std::string> Expand(const std::vector<std::string>& args, const std::string& scratch) {
    std::vector<std::string> expanded;
    for (std::string arg : args) {
        // Two more placeholders, FAILING and NO_EXPORTS, stand for the fixtures that fail to
        // instantiate and that export nothing.
        if (arg == "PLUGIN") arg = PluginPath();
        if (arg == "FAILING") arg = FFHOST_FAILING_FIXTURE;
        if (arg == "NO_EXPORTS") arg = FFHOST_NO_EXPORTS_FIXTURE;
        const std::size_t at = arg.find('@');
        // Only the first "@" in an argument is replaced.
        if (at != std::string::npos) arg.replace(at, 1, scratch);
        expanded.push_back(arg);
    }
    return expanded;
}

TEST_P(ExitCodes, MatchTheCauseAndNameTheFix) {
    // a_file is a plain file, so output paths beneath it cannot be created; the unwritableOutput
    // and unwritableSheet cases rely on this.
    std::ofstream(Path("a_file")) << "not a folder";
    host::Picture opaque = host::Picture::Blank(16, 8);
    // Every byte is 255, so the input is fully opaque; the opaqueHint cases expect "16x8, opaque".
    std::fill(opaque.rgba.begin(), opaque.rgba.end(), 255);
    std::string error;
    std::filesystem::create_directories(Path("pictures"));
    ASSERT_TRUE(host::SavePng(Str("pictures/in.png"), opaque, &error)) << error;
    const RunResult run = RunFfhost(Expand(GetParam().args, Path("").string()));
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.output;
    for (const std::string& word : GetParam().mentions) {
        EXPECT_NE(run.output.find(word), std::string::npos) << "missing '" << word << "' in:\n" << run.output;
    }
    for (const std::string& word : GetParam().absent) {
        EXPECT_EQ(run.output.find(word), std::string::npos) << "unwanted '" << word << "' in:\n"
                                                            << run.output;
    }
}

// One small frame, run quietly, keeps each render case fast.
const std::vector<std::string> kSmall = {"--size", "64x36", "--frames", "1", "-q"};

std::vector<std::string> Render(std::vector<std::string> extra) {
    // The render command goes to an output folder in the scratch folder; each case appends its own
    // options after the small-size ones.
    std::vector<std::string> args = {"render", "PLUGIN", "--output", "@out/"};
    args.insert(args.end(), kSmall.begin(), kSmall.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExitCodes,
    testing::Values(
        ExitCase{"help", {"--help"}, 0, {"ffhost render PLUGIN"}},
        ExitCase{"renderHelp", {"render", "--help"}, 0, {"--contact-sheet", "--realtime"}},
        ExitCase{"version", {"--version"}, 0, {"ffhost 1.0"}}, ExitCase{"noCommand", {}, 2, {"no command"}},
        ExitCase{"badOption", {"render", "PLUGIN", "--speed", "2"}, 2, {"unknown option '--speed'"}},
        ExitCase{"badSize", {"render", "PLUGIN", "--size", "big"}, 2, {"--size wants WIDTHxHEIGHT"}},
        ExitCase{"missingLibrary", {"info", "@missing.so"}, 1, {"missing.so"}},
        ExitCase{"missingExport", {"info", "NO_EXPORTS"}, 1, {"does not export plugMain"}},
        ExitCase{"instantiateFails",
                 {"render", "FAILING", "--output", "@out/", "--frames", "1", "--size", "32x32"},
                 1,
                 {"Fragment Shader error: 0:12(3): fixture compile failure", "could not start"}},
        ExitCase{"unknownParameter",
                 Render({"--param", "Colour=2"}),
                 2,
                 {"unknown parameter 'Colour'", "Palette, Density, Line_Width"}},
        ExitCase{"outOfRange", Render({"--param", "Density=500"}), 2, {"Density must be between 4 and 120"}},
        ExitCase{"badLabel",
                 Render({"--param", "Palette=Lava"}),
                 2,
                 {"no option 'Lava'", "Neon, Fire, Ice, Mono, Pastel, Acid, Influence"}},
        ExitCase{"unreadableInput", Render({"--input", "@none.png"}), 1, {"none.png"}},
        ExitCase{"emptyInputFolder",
                 Render({"--input", "@/"}),
                 1,
                 {"holds no frames (.png, .jpg or .jpeg files)"}},
        ExitCase{
            "unwritableOutput", Render({"--output", "@a_file/sub/"}), 1, {"cannot create output folder"}},
        ExitCase{"unwritableSheet", Render({"--contact-sheet", "@a_file/s.png"}), 1, {"a_file"}},
        ExitCase{"benchHelp", {"help", "bench"}, 0, {"PLUGIN_B", "--json", "pass-through"}},
        ExitCase{"benchFrames", {"bench", "PLUGIN", "--frames", "0"}, 2, {"--frames wants a whole number"}},
        ExitCase{"benchMissingB", {"bench", "PLUGIN", "@missing.so"}, 1, {"missing.so"}},
        ExitCase{"benchUnknownParameter",
                 {"bench", "PLUGIN", "--size", "32x18", "--frames", "1", "--param", "Colour=2"},
                 2,
                 {"unknown parameter 'Colour'"}},
        ExitCase{"labelsAndDisplayNames",
                 Render({"--param", "Palette=Fire", "--param", "Render Scale=50%", "--param",
                         "line width=0.8", "--param", "mask source=luma"}),
                 0,
                 {}},
        ExitCase{"helpOnNothing", {"help", "bogus"}, 2, {"no help on 'bogus'"}},
        ExitCase{"validateHelp", {"help", "validate"}, 0, {"PASS, WARN or FAIL", "--json"}},
        ExitCase{"validateMissingLibrary",
                 {"validate", "@missing.so"},
                 1,
                 {"cannot load plug-in library", "missing.so"}},
        ExitCase{"opaqueHint",
                 {"render", "PLUGIN", "--input", "@pictures/in.png", "--frames", "1", "--size", "64x36", "-o",
                  "@o.png"},
                 0,
                 {"input: ", "16x8, opaque", "--param \"Mask Source=Luma Key\""}},
        ExitCase{"opaqueAlreadyKeyed",
                 {"render", "PLUGIN", "--input", "@pictures/in.png", "--frames", "1", "--size", "64x36", "-o",
                  "@o.png", "--param", "Mask Source=Luma Key"},
                 0,
                 {"16x8, opaque", "rendered 1 frames"},
                 {"to key by brightness"}}),
    [](const testing::TestParamInfo<ExitCase>& info) { return info.param.label; });

TEST(Info, ShowsIdentityAndParametersWithDisplayNames) {
    // The text form must show the plug-in's identity, API version, parameter count, both raw and
    // display names, ranges, option lists and the host-time note.
    const RunResult text = RunFfhost({"info", PluginPath()});
    ASSERT_EQ(text.exitCode, 0) << text.output;
    for (const char* expected : {"Orv Fumaroleon (ID ZQ2K)", "FFGL API 2.1", "24 parameters", "Line_Width",
                                 "Line Width", "Influence (6)", "4 to 120", "Auto=0, Full=1, 75%=2, 50%=3",
                                 "ffhost sends host time (code 20) in milliseconds"}) {
        EXPECT_NE(text.output.find(expected), std::string::npos) << expected << "\n" << text.output;
    }
    const RunResult json = RunFfhost({"info", PluginPath(), "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.output;
    // rfind with position 0 is a starts-with check: the JSON must begin with "{\n" and nothing
    // printed before it.
    EXPECT_EQ(json.output.rfind("{\n", 0), 0u) << json.output;
    EXPECT_NE(json.output.find("\"name\": \"Line_Width\", \"displayName\": \"Line Width\""),
              std::string::npos);
    EXPECT_NE(json.output.find("{\"label\": \"Leaf Paper\", \"value\": 4}"), std::string::npos);
}

TEST(Info, JsonStaysCleanWhenThePluginCannotStart) {
    // The failing fixture prints a compile message while it refuses to instantiate; that goes
    // to standard error, so standard output is still the JSON alone.
    const RunResult json = RunFfhost({"info", FFHOST_FAILING_FIXTURE, "--json"}, false);
    ASSERT_EQ(json.exitCode, 0) << json.output;
    EXPECT_EQ(json.output.rfind("{\n", 0), 0u) << json.output;
    EXPECT_EQ(json.output.find("Shader error"), std::string::npos) << json.output;
    EXPECT_NE(json.output.find("\"id\": \"FAIL\""), std::string::npos) << json.output;
}

}  // namespace
}  // namespace ffhost
