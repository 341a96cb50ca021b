// The strand effect: thin luminous strands flowing over the keyed person. It only declares its
// parameters and hands its fragment shader to the framework.
#pragma once

#include "FXBase.h"

class Flow : public FXBase {
public:
    Flow();
    ~Flow() override = default;
};
