// Turns an effect's fragment body into the fragment code of its main program (and of its pre
// and state programs): a switch block, the guarded maths wrappers, then the common library, the
// effect and the generated main with calls of fragile built-ins routed to the wrappers. Each of
// these is a named part of the text, so a compile message points at the part and its own line,
// and a name the assembly changed is given back as the part wrote it.
// Pure text processing, so a prototype instance without GL assembles the same texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ShaderParts.h"

namespace orv::fx {

struct AssemblySwitches {
    bool genericInertia = false;
    bool make3D = false;
    bool motionReveal = false;
};

// Sources that never mention "bodyVel" or "inertia" get the generic inertial displacement.
bool NeedsGenericInertia(std::string_view effectSource);

// Renames the first definition of main outside comments ("void main()", spaces allowed) to
// `entry`; a text without one is returned as is.
std::string RenameFirstMain(std::string text, std::string_view entry);
// Replaces every whole identifier `from` (not part of a longer name) by `to`.
std::string ReplaceWord(std::string text, std::string_view from, std::string_view to);
// Rewrites calls of smoothstep, normalize, sqrt, pow, atan, log2 and log into the fx wrappers.
std::string RewriteGuardedCalls(std::string text);

// The name an effect's source goes by in compile messages unless the effect gives its own.
constexpr std::string_view kDefaultEffectSourceName = "effect.glsl";

std::string BuildSwitchBlock(const AssemblySwitches& switches);

std::vector<ShaderPart> MainFragmentParts(std::string_view effectSource, const AssemblySwitches& switches,
                                          std::string_view sourceName = kDefaultEffectSourceName);
std::vector<ShaderPart> PreFragmentParts(std::string_view effectSource,
                                         std::string_view sourceName = kDefaultEffectSourceName);
std::vector<ShaderPart> StateFragmentParts(std::string_view effectSource,
                                           std::string_view sourceName = kDefaultEffectSourceName);

}  // namespace orv::fx
