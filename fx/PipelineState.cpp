#include "PipelineState.h"

namespace orv::fx {

void ReleasePipelineGL(PipelineState& state) {
    for (::fx::TargetPair* pair : {&state.stabiliser, &state.reveal, &state.maskField, &state.motionField,
                                   &state.physField, &state.physVTex}) {
        ::fx::ReleaseTarget(pair->targets[0]);
        ::fx::ReleaseTarget(pair->targets[1]);
        pair->index = 0;
    }
    ::fx::ReleaseTarget(state.mask);
    ::fx::ReleaseTarget(state.blurTemp);
    ::fx::ReleaseTarget(state.inertiaField);
    ::fx::ReleasePooled(state.scaled);
    ::fx::ReleasePooled(state.effectImage);

    state.progress = PipelineProgress();
}

}  // namespace orv::fx
