// The framework's parameters as one frame sees them. SetupEffect finds each of them once by its
// internal name (the first in list order, so an effect's own parameter of a common name is read
// in its place); every frame then reads their values by index.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "CommonParams.h"
#include "ffglqs/Param.h"

namespace orv::fx {

// List index of each framework parameter; -1 when the effect has none of that name.
struct FrameParamIndices {
    std::array<int, kFrameParamCount> index;
    FrameParamIndices() { index.fill(-1); }
};

FrameParamIndices ResolveFrameParams(const std::vector<std::shared_ptr<ffglqs::Param>>& params);

// The values of one frame, read from its snapshot of every parameter's value (in list order).
class FrameParams {
public:
    FrameParams(const FrameParamIndices& indices, const std::vector<float>& values);

    bool Has(FrameParam param) const { return present_[Slot(param)]; }
    // The parameter's value, or its fallback when the effect has none of that name.
    float Value(FrameParam param) const { return values_[Slot(param)]; }

private:
    static int Slot(FrameParam param) { return static_cast<int>(param); }
    std::array<float, kFrameParamCount> values_{};
    std::array<bool, kFrameParamCount> present_{};
};

}  // namespace orv::fx
