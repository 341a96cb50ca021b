// The choices an effect makes while it is constructed: its feature switches and their settings.
// Fixed once SetupEffect has run.
#pragma once

#include "DebrisShaderTexts.h"

namespace orv::fx {

struct EffectConfig {
    int autoDebrisMaterial = 0;
    bool motionField = false;
    bool motionReveal = false;
    bool genericInertia = false;
    bool make3D = false;
    // The effect draws transparent black wherever the picture is fully transparent, in the person
    // scope, so the main pass may skip such regions.
    bool onlyOverPerson = false;
    bool state = false;
    float stateScale = 1.0f;
    int stateIterations = 1;
    int historyCount = 0;
    float historyScale = 0.5f;
    float historyInterval = 0.1f;
    bool pre = false;
    float preScale = 0.5f;
    double prePixelBudget = 1036800.0;
    int preFixedWidth = 0;
    int preFixedHeight = 0;
    debris::ShaderTexts debrisShaders = debris::BuiltInShaders();
};

}  // namespace orv::fx
