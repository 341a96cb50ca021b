// The notes a render's start line gives about the input: how to key opaque footage by brightness
// (with a "Luma Key" value measured on its first frame), and how to see the footage itself
// behind the effect.
#pragma once

#include <string>

#include "Arguments.h"
#include "Picture.h"
#include "PluginInstance.h"

namespace ffhost {

// The brightness (BT.601 luma of straight colour, 0 to 1) at or below which `share` of the
// picture's pixels lie.
double BrightnessQuantile(const host::Picture& picture, double share);

// The share of the picture's pixels brighter than `threshold`: what a brightness key keeps.
double ShareBrighterThan(const host::Picture& picture, double threshold);

// For an opaque input: the settings that key it by brightness when the plug-in offers a "Mask
// Source" with a luma key, including a "Luma Key" value that keys the first frame's brightest
// part when the current value keys almost nothing or almost everything of it. Empty when
// nothing needs changing or the plug-in has no such parameters.
std::string LumaKeyHint(const host::PluginInstance& instance, const host::Picture& firstFrame);

// For footage and pictures without alpha written to video or a contact sheet: that the input
// itself can go behind the effect. For video into a container that keeps alpha, written over
// the default checkerboard: that the checkerboard is baked in. Empty when neither applies.
std::string BackgroundHint(const RenderOptions& options, bool inputHasAlpha);

}  // namespace ffhost
