/*
 * Checks how the two parameter kinds store values: a standard range keeps values in its own units
 * and clamps them to its bounds, and an option list numbers its entries by position and snaps any
 * value to the nearest entry index. Both refuse non-finite input and keep the value they had.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ffglqs/Param.h"

namespace {

using ffglqs::ParamOption;
using ffglqs::ParamRange;

TEST(ParamRange, KeepsValuesInItsOwnUnitsAndRejectsNonFinite) {
    auto density = ParamRange::Create("Density", 34.0f, {4.0f, 120.0f});
    EXPECT_EQ(density->GetType(), ff::TypeStandard);
    EXPECT_TRUE(density->SetValue(77.5f));
    EXPECT_FLOAT_EQ(density->GetValue(), 77.5f);
    // 1e9 is clamped to the upper bound 120 and -3 to the lower bound 4, and SetValue still
    // returns true for both. Only NaN and infinity return false, and they leave 4 in place.
    EXPECT_TRUE(density->SetValue(1e9f));
    EXPECT_FLOAT_EQ(density->GetValue(), 120.0f);
    EXPECT_TRUE(density->SetValue(-3.0f));
    EXPECT_FLOAT_EQ(density->GetValue(), 4.0f);
    EXPECT_FALSE(density->SetValue(std::nanf("")));
    EXPECT_FALSE(density->SetValue(std::numeric_limits<float>::infinity()));
    EXPECT_FLOAT_EQ(density->GetValue(), 4.0f);
    EXPECT_FLOAT_EQ(density->GetDefault(), 34.0f);
}

TEST(ParamOption, EntriesCarryTheirIndexAndTheValueSelectsTheNearestEntry) {
    // The values given with the entries (all 0 here) are replaced by the indices 0, 1 and 2. So
    // 0.6 selects index 1, and 17 selects the last index, 2.
    auto palette = ParamOption::Create(
        "Palette", std::vector<ParamOption::Option>{{"Neon", 0.0f}, {"Fire", 0.0f}, {"Ice", 0.0f}}, 2);
    EXPECT_EQ(palette->GetType(), ff::TypeOption);
    ASSERT_EQ(palette->GetNumOptions(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(palette->GetOption(i).value, static_cast<float>(i));
    EXPECT_FLOAT_EQ(palette->GetDefault(), 2.0f);
    EXPECT_TRUE(palette->SetValue(0.6f));
    EXPECT_EQ(palette->GetSelectedIndex(), 1);
    EXPECT_TRUE(palette->SetValue(17.0f));
    EXPECT_EQ(palette->GetSelectedIndex(), 2);
    EXPECT_FALSE(palette->SetValue(std::nanf("")));
    EXPECT_EQ(palette->GetSelectedIndex(), 2);
}

TEST(ParamOption, DefaultIndexOutsideTheListIsClamped) {
    // A default index of 9 in a two-entry list becomes the last index, 1.
    auto option = ParamOption::CreateFromLabels("Mode", {"A", "B"}, 9);
    EXPECT_FLOAT_EQ(option->GetDefault(), 1.0f);
}

}  // namespace
