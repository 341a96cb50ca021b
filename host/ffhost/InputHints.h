// The notes a render's start line gives about the input: how to key opaque footage by brightness
// (with a "Luma Key" value measured on frames across the clip), and how to see the footage itself
// behind the effect.
#pragma once

#include <string>
#include <vector>

#include "Arguments.h"
#include "Picture.h"
#include "PluginInstance.h"

namespace ffhost {

// The brightness (BT.601 luma of straight colour, 0 to 1) at or below which `share` of the
// pictures' pixels lie.
double BrightnessQuantile(const std::vector<host::Picture>& pictures, double share);

// The share of the pictures' pixels brighter than `threshold`: what a brightness key keeps.
double ShareBrighterThan(const std::vector<host::Picture>& pictures, double threshold);

// True when the plug-in offers a "Mask Source" option with a luma key, which LumaKeyHint is about.
bool OffersLumaKey(const host::PluginInstance& instance);

// For an opaque input: the settings that key it by brightness when the plug-in offers a "Mask
// Source" with a luma key, including a "Luma Key" value that keys the brightest part of
// `frames` (taken across the input, so that a clip fading in from black is judged by what
// follows) when the current value keys almost nothing or almost everything of them.
// `measured` names them: "the first frame", "the clip (8 frames across it)". Empty when nothing
// needs changing or the plug-in has no such parameters.
std::string LumaKeyHint(const host::PluginInstance& instance, const std::vector<host::Picture>& frames,
                        const std::string& measured);

// For footage and pictures without alpha written to video or a contact sheet: that the input
// itself can go behind the effect. For video into a container that keeps alpha, written over
// the default checkerboard: that the checkerboard is baked in. Empty when neither applies.
std::string BackgroundHint(const RenderOptions& options, bool inputHasAlpha);

}  // namespace ffhost
