#include "PipelineState.h"

namespace orv::fx {

void ReleasePipelineGL(PipelineState& state) {
    for (TargetPair* pair : {&state.stabiliser, &state.reveal, &state.maskField, &state.motionField}) {
        ReleasePair(*pair);
        pair->index = 0;
    }
    for (PhysicsFields& fields : state.physics.slots) {
        ReleaseMultiTarget(fields.outputs);
        ReleaseTarget(fields.physField);
        ReleaseTarget(fields.physVTex);
    }
    ReleaseTarget(state.physics.gradient);
    state.physics.index = 0;
    ReleaseTarget(state.mask);
    ReleaseTarget(state.blurTemp);
    ReleaseTarget(state.inertiaField);
    state.scaled.Release();
    ReleasePersonBlocks(state.personBlocks);
    ReleaseMemoryGL(state.memory);
    debris::ReleaseDebrisGL(state.debris);

    state.warmUp = WarmUpCounters();
    state.clock = FrameClock();
}

namespace {

bool Empty(const RenderTarget& target) { return target.framebuffer == 0 && target.texture == 0; }

bool Empty(const TargetPair& pair) { return Empty(pair.slots[0]) && Empty(pair.slots[1]); }

}  // namespace

bool NothingHeld(const PipelineState& state) {
    bool empty = Empty(state.stabiliser) && Empty(state.reveal) && Empty(state.mask) &&
                 Empty(state.blurTemp) && Empty(state.maskField) && Empty(state.motionField) &&
                 Empty(state.inertiaField) && Empty(state.physics.gradient) && state.scaled.Empty() &&
                 state.personBlocks.queries.empty() && debris::NothingHeld(state.debris);
    for (const PhysicsFields& fields : state.physics.slots)
        empty = empty && Empty(fields.physField) && Empty(fields.physVTex) && !fields.outputs.Exists();
    const MemoryState& memory = state.memory;
    for (const RenderTarget& slot : memory.echoSlots) empty = empty && Empty(slot);
    return empty && Empty(memory.preTex) && Empty(memory.state);
}

}  // namespace orv::fx
