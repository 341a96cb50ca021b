// Run with FX_PASS_TIMES set from the start of the process (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdlib>

#include "PassTimer.h"

TEST(PassTimerSwitchAtLoad, OnWhenTheVariableIsSet) {
    ASSERT_NE(std::getenv("FX_PASS_TIMES"), nullptr) << "run this program with FX_PASS_TIMES set";
    EXPECT_TRUE(orv::fx::PassTimer::Enabled());
}
