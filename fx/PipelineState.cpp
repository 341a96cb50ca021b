#include "PipelineState.h"

namespace orv::fx {

void ReleasePipelineGL(PipelineState& state) {
    for (TargetPair* pair : {&state.stabiliser, &state.reveal, &state.maskField, &state.motionField}) {
        ReleasePair(*pair);
        pair->index = 0;
    }
    for (PhysicsPair::Fields& fields : state.physics.fields) {
        ReleaseTarget(fields.physField);
        ReleaseTarget(fields.physVTex);
    }
    state.physics.index = 0;
    ReleaseTarget(state.mask);
    ReleaseTarget(state.blurTemp);
    ReleaseTarget(state.inertiaField);
    ReleasePooled(state.scaled);
    ReleasePooled(state.effectImage);
    ReleaseMemoryGL(state.memory);

    state.warmUp = WarmUpCounters();
    state.clock = FrameClock();
}

}  // namespace orv::fx
