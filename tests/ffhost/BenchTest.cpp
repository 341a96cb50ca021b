// ffhost bench run as a process: the plug-in's sections through its debug groups, a plug-in
// without them, the pass-through baseline and the B / A comparison.
#include "FfhostRun.h"

namespace ffhost {
namespace {

bool Mentions(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(Bench, JsonTimesEverySectionOfThePluginAndNoneOfAPluginWithoutGroups) {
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

}  // namespace
}  // namespace ffhost
