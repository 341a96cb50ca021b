/*
 * Builds complete fragment-shader texts for tests by handing the framework's assembled parts, for
 * the main, pre and state passes, to a newly constructed Flow's BuildFragmentText. It also gives
 * Flow's embedded strand source and the assembly switches Flow uses.
 */
#include "EffectPrograms.h"

#include "Flow.h"
#include "FlowShaders.h"
#include "ffglqs/Effect.h"

namespace orvtest {
namespace {

// Flow's parameters are the uniforms every text below declares; constructing Flow needs no GL.
std::string AsFlowCompilesIt(const std::vector<ShaderPart>& assembled) {
    return Flow().BuildFragmentText(assembled);
}

}  // namespace

const char* const kEffectVertex = ffglqs::kEffectVertexShader;

std::string MainProgram(std::string_view effectSource, const orv::fx::AssemblySwitches& switches) {
    return AsFlowCompilesIt(orv::fx::MainFragmentParts(effectSource, switches));
}

std::string PreProgram(std::string_view effectSource) {
    return AsFlowCompilesIt(orv::fx::PreFragmentParts(effectSource));
}

std::string StateProgram(std::string_view effectSource) {
    return AsFlowCompilesIt(orv::fx::StateFragmentParts(effectSource));
}

std::string StrandSource() { return std::string(orv::glsl::strands_frag); }

orv::fx::AssemblySwitches FlowSwitches() {
    orv::fx::AssemblySwitches switches;
    // Worked out from the embedded strand source, so it follows whatever that shader reads instead
    // of a fixed value.
    switches.genericInertia = orv::fx::NeedsGenericInertia(StrandSource());
    switches.make3D = true;
    switches.motionReveal = true;
    return switches;
}

}  // namespace orvtest
