#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "PassTimer.h"

using orv::fx::PassTimer;

// Labels are matched byte for byte. Their order is the order of the report line, which the
// framework's pass-time test reads back.
TEST(PassTimerLabels, EachLabelFindsItsOwnIndexAndNothingElseMatches) {
    for (int i = 0; i < PassTimer::kSectionCount; ++i) {
        const std::string label = PassTimer::kSectionLabels[i];
        EXPECT_EQ(PassTimer::SectionIndex(label.c_str()), i) << label;
        for (const std::string& near :
             {label + " ", " " + label, label.substr(1),
              std::string(1, static_cast<char>(std::toupper(label[0]))) + label.substr(1)})
            EXPECT_EQ(PassTimer::SectionIndex(near.c_str()), -1) << near;
    }
    EXPECT_EQ(PassTimer::SectionIndex(""), -1);
    EXPECT_EQ(PassTimer::SectionIndex("passes"), -1);
    EXPECT_EQ(PassTimer::SectionIndex(nullptr), -1);
}
