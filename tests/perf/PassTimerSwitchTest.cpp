// The pass timer's switch is decided once, when the library loads: changing the variable later
// changes nothing. This program runs without FX_PASS_TIMES (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdlib>

#include "PassTimer.h"

TEST(PassTimerSwitchAtLoad, OffWhenTheVariableWasUnsetAndStaysOffWhenItAppears) {
    if (std::getenv("FX_PASS_TIMES") != nullptr) GTEST_SKIP() << "FX_PASS_TIMES is set in this environment";
    EXPECT_FALSE(orv::fx::PassTimer::Enabled());
    ASSERT_EQ(setenv("FX_PASS_TIMES", "1", 1), 0);
    EXPECT_FALSE(orv::fx::PassTimer::Enabled());
    unsetenv("FX_PASS_TIMES");
}
