#include "PipelineState.h"

namespace orv::fx {

void ReleasePipelineGL(PipelineState& state) {
    for (TargetPair* pair : {&state.stabiliser, &state.reveal, &state.maskField, &state.motionField,
                             &state.physField, &state.physVTex, &state.state}) {
        ReleaseTarget(pair->targets[0]);
        ReleaseTarget(pair->targets[1]);
        pair->index = 0;
    }
    ReleaseTarget(state.mask);
    ReleaseTarget(state.blurTemp);
    ReleaseTarget(state.inertiaField);
    for (RenderTarget& slot : state.echoSlots) ReleaseTarget(slot);
    ReleaseTarget(state.preTex);
    ReleasePooled(state.scaled);
    ReleasePooled(state.effectImage);

    state.progress = PipelineProgress();
}

}  // namespace orv::fx
