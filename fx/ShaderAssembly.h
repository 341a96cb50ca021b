// Turns an effect's fragment body into the fragment code of its main program (and of its pre
// and state programs): a switch block, the guarded maths wrappers, then the common library, the
// effect and the generated main with calls of fragile built-ins routed to the wrappers. Pure
// text processing, so a prototype instance without GL assembles the same texts.
#pragma once

#include <string>
#include <string_view>

namespace orv::fx {

struct AssemblySwitches {
    bool genericInertia = false;
    bool make3D = false;
    bool motionReveal = false;
    bool brand = false;
};

// Sources that never mention "bodyVel" or "inertia" get the generic inertial displacement.
bool NeedsGenericInertia(std::string_view effectSource);

// Replaces the first "void main()" by "void <entry>()"; a text without one is returned as is.
std::string RenameFirstMain(std::string text, std::string_view entry);
// Replaces every occurrence, resuming after each replacement; no word-boundary test.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);
// Rewrites calls of smoothstep, normalize, sqrt, pow, atan, log2 and log into the fx wrappers.
std::string RewriteGuardedCalls(std::string text);

std::string BuildSwitchBlock(const AssemblySwitches& switches);

std::string AssembleMainFragment(std::string_view effectSource, const AssemblySwitches& switches);
std::string AssemblePreFragment(std::string_view effectSource);
std::string AssembleStateFragment(std::string_view effectSource);

}  // namespace orv::fx
