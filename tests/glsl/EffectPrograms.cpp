#include "EffectPrograms.h"

#include "FlowShaders.h"
#include "ffglqs/Effect.h"

namespace orvtest {
namespace {

constexpr const char* kParameters[] = {
    "Palette",      "Density",   "Line_Width", "Turbulence",  "Follow_Image", "Flow_Speed",
    "Dash",         "Glow",      "Body_Show",  "Motion_Mode", "Motion",       "Motion_Sens",
    "Motion_Decay", "Studio_3D", "Debris",     "Collide",     "Ground",       "Material",
    "Edge_Smooth",  "Inertia",   "Scope",      "Mask_Source", "Luma_Key",     "Render_Scale",
};

}  // namespace

const char* const kEffectVertex = ffglqs::kEffectVertexShader;

// The plug-in layer's header followed by the lines of Flow's 24 parameters.
std::string HostHeader() {
    std::string header = ffglqs::kFragmentHeader;
    for (const char* name : kParameters) header += std::string("uniform float ") + name + ";\n";
    return header;
}

std::string MainProgram(std::string_view effectSource, const orv::fx::AssemblySwitches& switches) {
    return HostHeader() + orv::fx::AssembleMainFragment(effectSource, switches);
}

std::string PreProgram(std::string_view effectSource) {
    return HostHeader() + orv::fx::AssemblePreFragment(effectSource);
}

std::string StateProgram(std::string_view effectSource) {
    return HostHeader() + orv::fx::AssembleStateFragment(effectSource);
}

std::string StrandSource() { return std::string(orv::glsl::strands_frag); }

orv::fx::AssemblySwitches FlowSwitches() {
    orv::fx::AssemblySwitches switches;
    switches.genericInertia = orv::fx::NeedsGenericInertia(StrandSource());
    switches.make3D = true;
    switches.motionReveal = true;
    return switches;
}

}  // namespace orvtest
