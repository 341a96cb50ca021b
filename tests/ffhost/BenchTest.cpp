// ffhost bench run as a process: the plug-in's sections through its debug groups, a plug-in
// without them, the pass-through baseline, the B / A comparison and B's own settings.
#include "FfhostRun.h"

namespace ffhost {
namespace {

bool Mentions(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(Bench, JsonTimesEverySectionOfThePluginAndNoneOfAPluginWithoutGroups) {
    // B is the fixture, which has no debug groups, so its sections object is empty while the
    // plug-in's stab, fields, main and debris sections are timed. Passing false leaves standard
    // error out of the output, so only the JSON is searched.
    const RunResult run = RunFfhost(
        {"bench", PluginPath(), FFHOST_FIXTURE_EFFECT, "--size", "48x27", "--frames", "2", "--json"}, false);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* part : {"\"width\": 48, \"height\": 27", "\"instantiate_ms\"", "\"pass_through\"",
                             "\"b_over_a\"", "\"stab\": {\"wall_ms\"", "\"fields\": {\"wall_ms\"",
                             "\"main\": {\"wall_ms\"", "\"debris\": {\"wall_ms\"", "\"sections\": {}}"}) {
        EXPECT_TRUE(Mentions(run.output, part)) << part << " in\n" << run.output;
    }
}

TEST(Bench, TableShowsEachSizeAndTheBaseline) {
    const RunResult run =
        RunFfhost({"bench", PluginPath(), "--size", "32x18", "--size", "48x27", "--frames", "1"}, false);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* part :
         {"32x18", "48x27", "A frame", "A   fields", "A   main", "pass-through", "instantiate"})
        EXPECT_TRUE(Mentions(run.output, part)) << part << " in\n" << run.output;
    EXPECT_FALSE(Mentions(run.output, "B / A")) << "one plug-in has nothing to compare";
}

TEST(Bench, ParamBReachesOnlyTheSecondInstanceOnTheMovingDemo) {
    // Every --param-b setting goes to the second plug-in only. Run with --moving, the JSON must
    // report 60 warm-up frames.
    const std::vector<std::string> common = {"--size",   "32x18",     "--frames",        "1",
                                             "--moving", "--param-b", "Material=Sparks", "--param-b",
                                             "Debris=1", "--json"};
    // Here the fixture is A and the plug-in is B, so the plug-in receives Material and Debris.
    std::vector<std::string> fixtureThenPlugin = {"bench", FFHOST_FIXTURE_EFFECT, PluginPath()};
    fixtureThenPlugin.insert(fixtureThenPlugin.end(), common.begin(), common.end());
    const RunResult run = RunFfhost(fixtureThenPlugin, false);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* part : {"\"moving\": true", "\"warm_up_frames\": 60", "\"b_over_a\""})
        EXPECT_TRUE(Mentions(run.output, part)) << part << " in\n" << run.output;

    // The fixture has no parameters, so the same settings given to it as B are refused.
    std::vector<std::string> pluginThenFixture = {"bench", PluginPath(), FFHOST_FIXTURE_EFFECT};
    pluginThenFixture.insert(pluginThenFixture.end(), common.begin(), common.end());
    // Exit code 2 marks a refused command line, and the refusal must name the parameter the
    // fixture lacks.
    const RunResult refused = RunFfhost(pluginThenFixture);
    EXPECT_EQ(refused.exitCode, 2) << refused.output;
    EXPECT_TRUE(Mentions(refused.output, "Material")) << refused.output;
}

}  // namespace
}  // namespace ffhost
