/*
 * Resolves each framework parameter slot to a list index once, by name. It then builds one frame's
 * values from a snapshot through those indices, falling back per slot.
 */
#include "FrameParams.h"

#include <string>

namespace orv::fx {

FrameParamIndices ResolveFrameParams(const std::vector<std::shared_ptr<ffglqs::Param>>& params) {
    FrameParamIndices indices;
    for (int slot = 0; slot < kFrameParamCount; ++slot) {
        const std::string name = FrameParamInfo(static_cast<FrameParam>(slot)).name;
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (params[i]->GetName() == name) {
                indices.index[slot] = static_cast<int>(i);
                // Stopping at the first match means an earlier parameter of the same name wins.
                break;
            }
        }
    }
    return indices;
}

FrameParams::FrameParams(const FrameParamIndices& indices, const std::vector<float>& values) {
    for (int slot = 0; slot < kFrameParamCount; ++slot) {
        const int i = indices.index[slot];
        // An index past the snapshot's end counts as absent, like -1, so the slot takes its
        // fallback.
        present_[slot] = i >= 0 && static_cast<std::size_t>(i) < values.size();
        values_[slot] = present_[slot] ? values[i] : FrameParamInfo(static_cast<FrameParam>(slot)).fallback;
    }
}

}  // namespace orv::fx
