// Run with FX_PASS_TIMES set from the start of the process (see CMakeLists.txt): the switch is
// decided once, when the library loads, so removing the variable later changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PassTimer.h"

TEST(PassTimerSwitchAtLoad, OnWhenTheVariableWasSetAndStaysOnWhenItGoes) {
    ASSERT_NE(std::getenv("FX_PASS_TIMES"), nullptr) << "run this program with FX_PASS_TIMES set";
    EXPECT_TRUE(orv::fx::PassTimer::Enabled());
    ASSERT_EQ(unsetenv("FX_PASS_TIMES"), 0);
    EXPECT_TRUE(orv::fx::PassTimer::Enabled());
}
