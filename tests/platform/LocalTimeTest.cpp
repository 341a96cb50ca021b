/*
 * Checks that LocalTimeNow gives the current local time by turning it back into a time_t with
 * mktime.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "LocalTime.h"

namespace {

TEST(LocalTime, IsNowInTheLocalZone) {
    const std::time_t before = std::time(nullptr);
    std::tm local = {};
    ASSERT_TRUE(platform::LocalTimeNow(&local));
    const std::time_t after = std::time(nullptr);

    // -1 lets mktime work out daylight saving itself; a second boundary between the reads is
    // covered by the one-second margin.
    local.tm_isdst = -1;
    const std::time_t back = std::mktime(&local);
    EXPECT_GE(back, before - 1);
    EXPECT_LE(back, after + 1);
    EXPECT_GE(local.tm_year + 1900, 2024);
}

}  // namespace
