#include <gtest/gtest.h>

#include "PassTimer.h"

using orv::fx::PassTimer;

TEST(PassTimerLabels, EachSectionHasItsIndexInPipelineOrder) {
    const char* const labels[] = {"stab", "fields", "hist", "pre", "state", "main", "blit", "debris"};
    for (int i = 0; i < PassTimer::kSectionCount; ++i)
        EXPECT_EQ(PassTimer::SectionIndex(labels[i]), i) << labels[i];
    for (const char* other : {"", "Stab", "debris ", "passes"})
        EXPECT_EQ(PassTimer::SectionIndex(other), -1) << other;
    EXPECT_EQ(PassTimer::SectionIndex(nullptr), -1);
}
