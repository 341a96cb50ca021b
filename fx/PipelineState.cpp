/*
 * Tears down, moves between contexts, and checks for emptiness every GL object a PipelineState
 * holds. All three walk the same members. A target added to the state has to be added to each of
 * them, or it leaks, stays on the old context, or goes unchecked by NothingHeld.
 */
#include "PipelineState.h"

#include "ffglex/ContextObjects.h"

namespace orv::fx {

void ReleasePipelineGL(PipelineState& state) {
    for (TargetPair* pair : {&state.stabiliser, &state.reveal, &state.maskField, &state.motionField}) {
        ReleasePair(*pair);
        // Slot 0 is current again after the next initialisation.
        pair->index = 0;
    }
    for (PhysicsFields& fields : state.physics.slots) {
        // The physics framebuffer is deleted before the targets whose textures it borrows;
        // ReleaseMultiTarget deletes no texture.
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

    // Fresh counters restart the warm-up, and FrameClock's restart flag makes the next interval
    // 1/60.
    state.warmUp = WarmUpCounters();
    state.clock = FrameClock();
}

void MovePipelineContextObjects(PipelineState& state, void* from, bool remake) {
    // Every target moves the same way, with the same source context and remake choice.
    const auto move = [from, remake](RenderTarget& target) { MoveFramebuffer(target, from, remake); };
    for (TargetPair* pair : {&state.stabiliser, &state.reveal, &state.maskField, &state.motionField}) {
        move(pair->slots[0]);
        move(pair->slots[1]);
    }
    for (RenderTarget* target : {&state.mask, &state.blurTemp, &state.inertiaField, &state.physics.gradient})
        move(*target);
    // The multiple-attachment framebuffers after the targets they draw into.
    for (PhysicsFields& fields : state.physics.slots) {
        move(fields.physField);
        move(fields.physVTex);
    }
    for (PhysicsFields& fields : state.physics.slots) MoveFramebuffer(fields.outputs, from, remake);
    MemoryState& memory = state.memory;
    for (RenderTarget& slot : memory.echoSlots) move(slot);
    move(memory.preTex);
    move(memory.state.slots[0]);
    move(memory.state.slots[1]);
    PersonBlocks& blocks = state.personBlocks;
    // Query objects are not shared between contexts, so the names are deleted on `from` rather
    // than here. The cleared list and an across of 0 make EnsureQueries make new ones on the
    // current context.
    ffglex::DeleteOnContext(from, ffglex::ContextObject::Query, blocks.queries.data(), blocks.queries.size());
    blocks.queries.clear();
    blocks.across = 0;
    debris::MoveDebrisContextObjects(state.debris, from, remake);
}

namespace {

// Only the GL names count; the record's size is not checked.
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
