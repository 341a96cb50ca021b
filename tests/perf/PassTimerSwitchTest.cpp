#include <gtest/gtest.h>

#include <cstdlib>

#include "PassTimer.h"

TEST(PassTimerSwitchAtLoad, OffWhenTheVariableIsUnset) {
    if (std::getenv("FX_PASS_TIMES") != nullptr) GTEST_SKIP() << "FX_PASS_TIMES is set in this environment";
    EXPECT_FALSE(orv::fx::PassTimer::Enabled());
}
