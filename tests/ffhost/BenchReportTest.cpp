// What ffhost bench prints from its measurements.
#include <gtest/gtest.h>

#include "BenchReport.h"

namespace ffhost {
namespace {

TEST(BenchReport, SpreadIsMinMedianMax) {
    const struct {
        std::vector<double> samples;
        double min, median, max;
    } cases[] = {{{}, 0, 0, 0}, {{4}, 4, 4, 4}, {{9, 1, 5}, 1, 5, 9}, {{8, 2, 6, 4}, 2, 5, 8}};
    for (const auto& c : cases) {
        const Spread s = SpreadOf(c.samples);
        EXPECT_EQ(s.min, c.min);
        EXPECT_EQ(s.median, c.median);
        EXPECT_EQ(s.max, c.max);
    }
}

BenchResult TwoPlugins() {
    BenchResult result;
    result.frames = 3;
    result.warmUpFrames = 5;
    result.pluginPaths = {"old.so", "new.so"};
    // A's values give a second-to-first ratio of 0.100, which the table must show.
    result.instantiate = {{100, 200, 10, 20}, {150, 300, 5, 10}};
    SizeResult size;
    size.size = {64, 36};
    size.plugins.resize(2);
    // Add takes wall then CPU time. A's frame medians are 11 ms wall and 22 ms CPU, and B's are
    // 5.5 and 11, so B / A is 0.50 for both.
    for (double ms : {10.0, 12.0, 11.0}) {
        size.plugins[0].frame.Add(ms, 2 * ms);
        size.plugins[0].AddSection("main", ms / 2, ms);
        size.plugins[1].frame.Add(ms / 2, ms);
        size.plugins[1].AddSection("main", ms / 4, ms / 2);
        // Only B has a "fields" section, so the table must show no B / A ratio for it.
        size.plugins[1].AddSection("fields", 1, 1);
        // Debris off in A, on in B: A's section draws nothing.
        size.plugins[0].AddSection("debris", 0.01, 0.01);
        // A's debris median of 0.01 against B's 40 would give a ratio of 4000. The table must show
        // "-" for it instead.
        size.plugins[1].AddSection("debris", 40, 80);
        size.passThrough.Add(1, 1);
    }
    result.sizes.push_back(size);
    return result;
}

TEST(BenchReport, RatiosComeFromMediansAndOnlyForSectionsBothHave) {
    const std::string table = BenchTable(TwoPlugins());
    EXPECT_NE(table.find("B / A frame"), std::string::npos) << table;
    EXPECT_NE(table.find("B / A   main"), std::string::npos) << table;
    EXPECT_EQ(table.find("B / A   fields"), std::string::npos) << table;
    EXPECT_NE(table.find("0.50"), std::string::npos) << table;
    const std::size_t debris = table.find("B / A   debris");
    ASSERT_NE(debris, std::string::npos) << table;
    const std::string debrisRow = table.substr(debris, table.find('\n', debris) - debris);
    EXPECT_NE(debrisRow.find(" - "), std::string::npos) << "A's section draws nothing: " << debrisRow;
    EXPECT_EQ(debrisRow.find("4000"), std::string::npos) << debrisRow;
    EXPECT_NE(table.find("0.100"), std::string::npos) << "second ÷ first instantiate of A\n" << table;

    const std::string json = BenchJson(TwoPlugins());
    EXPECT_NE(json.find("\"b_over_a\": {\"wall\": 0.5000, \"cpu\": 0.5000}"), std::string::npos) << json;
    // A's frame wall samples 10, 12 and 11 give min 10, median 11 and max 12.
    EXPECT_NE(json.find("\"frame\": {\"wall_ms\": {\"min\": 10.0000, \"median\": 11.0000, \"max\": 12.0000}"),
              std::string::npos)
        << json;
}

}  // namespace
}  // namespace ffhost
