// Complete shader texts around effect code, as the plug-in compiles them: the host-facing header
// and Flow's parameter uniforms in front of the framework's assembled fragment code.
#pragma once

#include <string>
#include <string_view>

#include "ShaderAssembly.h"

namespace orvtest {

// The SDK's effect vertex shader: i_uv = vUV * maxUV.
extern const char* const kEffectVertex;

std::string MainProgram(std::string_view effectSource, const orv::fx::AssemblySwitches& switches);
std::string PreProgram(std::string_view effectSource);
std::string StateProgram(std::string_view effectSource);

// Flow's strand shader as the plug-in embeds it.
std::string StrandSource();
// Flow's switches: it reads bodyVelP itself, has the 3D option and the motion reveal.
orv::fx::AssemblySwitches FlowSwitches();

}  // namespace orvtest
