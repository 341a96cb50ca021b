/*
 * Releases, moves and checks the GL objects a debris instance holds between frames.
 * ReleaseDebrisGL frees programs, both piece slots, the tile lists, the block queries and the pool
 * handle, then resets counters so the next initialisation starts fresh. MoveDebrisContextObjects
 * deals with the objects a context does not share: framebuffers and queries. NothingHeld confirms
 * that a release left nothing behind.
 */
#include "DebrisState.h"

#include "ffglex/ContextObjects.h"

namespace orv::fx::debris {

bool DebrisPrograms::AnyReady() const {
    bool any =
        simulation.IsReady() || atlas.IsReady() || tiles.IsReady() || composite.IsReady() || blocks.IsReady();
    // Each shape program is checked as well, so a single compiled render program is enough to make
    // the set count as ready.
    for (const ffglex::FFGLShader& program : render) any = any || program.IsReady();
    return any;
}

void DebrisPrograms::ReleaseAll() {
    // Pointers into the members, so each program is freed in place rather than a copy.
    for (ffglex::FFGLShader* program : {&simulation, &atlas, &tiles, &composite, &blocks})
        program->FreeGLResources();
    for (ffglex::FFGLShader& program : render) program.FreeGLResources();
}

void ReleaseBlockQueries(DebrisState& state) {
    // Queries are deleted only when some exist, and the list is emptied in every case so that
    // NothingHeld sees it empty.
    if (!state.blockQueries.empty())
        glDeleteQueries(static_cast<GLsizei>(state.blockQueries.size()), state.blockQueries.data());
    state.blockQueries.clear();
}

void ReleaseDebrisGL(DebrisState& state) {
    state.programs.ReleaseAll();
    for (PieceSlot& slot : state.pieces.slots) {
        ReleaseMultiTarget(slot.stateOutputs);
        for (RenderTarget& texture : slot.state) ReleaseTarget(texture);
        ReleaseTarget(slot.atlas);
    }
    ReleaseTarget(state.tiles);
    ReleaseBlockQueries(state);
    state.effectImage.Release();
    // With index 0 the current slot is slot 0 again, and clearing compileFailed lets SetUp try
    // compiling once more.
    state.pieces.index = 0;
    state.frameCount = 0;
    state.ptime = 0.0f;
    state.compileFailed = false;
}

void MoveDebrisContextObjects(DebrisState& state, void* from, bool remake) {
    for (PieceSlot& slot : state.pieces.slots) {
        for (RenderTarget& texture : slot.state) MoveFramebuffer(texture, from, remake);
        MoveFramebuffer(slot.atlas, from, remake);
    }
    for (PieceSlot& slot : state.pieces.slots) MoveFramebuffer(slot.stateOutputs, from, remake);
    MoveFramebuffer(state.tiles, from, remake);
    // The queries belong to `from` and are handed over for deletion there; the list is cleared
    // here and is not refilled.
    ffglex::DeleteOnContext(from, ffglex::ContextObject::Query, state.blockQueries.data(),
                            state.blockQueries.size());
    state.blockQueries.clear();
}

bool NothingHeld(const DebrisState& state) {
    const DebrisPrograms& p = state.programs;
    bool empty =
        !p.AnyReady() && !state.tiles.Exists() && state.blockQueries.empty() && state.effectImage.Empty();
    // Every slot of the pair is checked, since a frame writes the slot that is not current.
    for (const PieceSlot& slot : state.pieces.slots) {
        empty = empty && !slot.atlas.Exists() && !slot.stateOutputs.Exists();
        for (const RenderTarget& texture : slot.state) empty = empty && !texture.Exists();
    }
    return empty;
}

}  // namespace orv::fx::debris
