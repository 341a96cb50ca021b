// A private X display (Xvfb) for the tests of `ffhost play`, started before the first test and
// stopped after the last, so the tests never draw on a desktop and need none.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "System.h"

namespace ffhost {

class PrivateDisplay : public testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<ChildProcess> server_;
};

}  // namespace ffhost
