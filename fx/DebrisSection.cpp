/*
 * Splits a frame's debris work into two calls that must come in this order. EffectImageTarget
 * decides from "Material" and "Debris" whether debris runs, sets its state up for the render size,
 * and remembers that answer and the material row. Run then gathers the pipeline's fields and
 * parameters into the driver's inputs and runs the driver only when the answer was yes.
 */
#include "DebrisSection.h"

#include <iterator>

#include "DebrisDriver.h"
#include "DebrisMaterials.h"

namespace orv::fx {

DebrisSection::DebrisSection(FrameContext& context, const FrameValues& frame)
    : context_(context), frame_(frame), debris_(context.state.debris) {}

const RenderTarget* DebrisSection::EffectImageTarget() {
    const int material = debris::MaterialIndex(context_.params.Value(FrameParam::Material));
    row_ = debris::MaterialRow(material, context_.config.autoDebrisMaterial);
    // The && means SetUp runs only when debris is wanted. A failed setup also leaves debris off
    // for the frame.
    on_ = debris::DebrisWanted(material, context_.params.Value(FrameParam::Debris)) &&
          debris::SetUp(debris_, debris::kMaterials[row_].mShape, frame_.renderSize.width,
                        frame_.renderSize.height, frame_.HostWidth(), frame_.HostHeight(),
                        context_.config.debrisShaders);
    return on_ ? &debris_.effectImage.Target() : nullptr;
}

void DebrisSection::Run() {
    if (!on_) return;
    const PipelineState& state = context_.state;
    const FrameParams& params = context_.params;
    debris::FrameInputs inputs;
    inputs.effectImage = debris_.effectImage.Target().texture;
    inputs.maskField = state.maskField.current().texture;
    inputs.physField = state.physics.current().physField.texture;
    inputs.useMotion = context_.config.motionField;
    // Without a motion field, the mask field goes in that slot, and useMotion tells the driver
    // which case applies.
    inputs.motionField = inputs.useMotion ? state.motionField.current().texture : inputs.maskField;
    inputs.amount = params.Value(FrameParam::Debris);
    inputs.collide = params.Value(FrameParam::Collide);
    inputs.ground = params.Value(FrameParam::Ground);
    inputs.inertia = params.Value(FrameParam::Inertia);
    inputs.materialRow = row_;
    inputs.dt = state.clock.interval;
    // The host viewport is copied whole, as four integers.
    std::copy(std::begin(frame_.hostViewport), std::end(frame_.hostViewport),
              std::begin(inputs.hostViewport));
    inputs.quad = &context_.quad;
    inputs.blockQueries = frame_.blockQueries;
    debris::RunBlock(debris_, inputs);
}

}  // namespace orv::fx
