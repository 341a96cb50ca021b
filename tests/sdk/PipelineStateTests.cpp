/*
 * Checks that NothingHeld reports a default PipelineState as holding nothing. It also checks that
 * one nonzero texture or framebuffer name, set in any single listed record from the stabiliser
 * slots to the memory state slots, makes it report something held.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PipelineState.h"

namespace {

using namespace orv::fx;

// What the debug check in FXBase's destructor relies on: any GL name left in any record counts.
TEST(PipelineState, NothingHeldSeesANameLeftInAnyRecord) {
    EXPECT_TRUE(NothingHeld(PipelineState()));
    const std::function<void(PipelineState&)> leftovers[] = {
        [](PipelineState& s) { s.stabiliser.slots[1].texture = 7; },
        [](PipelineState& s) { s.mask.framebuffer = 7; },
        [](PipelineState& s) { s.physics.slots[1].physVTex.texture = 7; },
        [](PipelineState& s) { s.physics.gradient.texture = 7; },
        [](PipelineState& s) { s.inertiaField.framebuffer = 7; },
        [](PipelineState& s) { s.memory.echoSlots[3].texture = 7; },
        [](PipelineState& s) { s.memory.preTex.framebuffer = 7; },
        [](PipelineState& s) { s.memory.state.slots[0].texture = 7; },
    };
    for (std::size_t i = 0; i < std::size(leftovers); ++i) {
        // Each case gets a fresh state, so the planted name is the only nonzero one and a failure
        // points at a single record.
        PipelineState state;
        leftovers[i](state);
        EXPECT_FALSE(NothingHeld(state)) << "case " << i;
    }
}

}  // namespace
