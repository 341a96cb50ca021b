// The parameters every effect built on FXBase shows after its own: motion reveal, 3D relief,
// debris, stabilisation, inertia, masking and render scale.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ffglqs/Param.h"

namespace orv::fx {

// Every parameter the framework reads, in the order the common ones are shown, then "Delay",
// which an effect with past frames may declare itself.
enum class FrameParam {
    MotionMode,
    Motion,
    MotionSens,
    MotionDecay,
    Studio3D,
    Debris,
    Collide,
    Ground,
    Material,
    EdgeSmooth,
    Inertia,
    Scope,
    MaskSource,
    LumaKey,
    RenderScale,
    Delay,
};
constexpr int kFrameParamCount = static_cast<int>(FrameParam::Delay) + 1;

// The internal name, and the default a common parameter is declared with, which is also the
// value the framework assumes when an effect has no parameter of that name.
struct FrameParamEntry {
    const char* name;
    float fallback;
};
const FrameParamEntry& FrameParamInfo(FrameParam param);

enum class MaskDefault { PersonAlpha = 0, PersonLumaKey = 1, FullFrame = 2 };

// Kinds other than 0, 1 and 2 behave as 0.
MaskDefault MaskDefaultFromKind(int kind);

struct CommonParamChoices {
    bool addMotion = true;  // only when the effect has no "Motion_Sens" of its own
    bool add3D = false;
    MaskDefault mask = MaskDefault::PersonAlpha;
};

std::vector<std::shared_ptr<ffglqs::Param>> MakeCommonParams(const CommonParamChoices& choices);

// The host shows every underscore as a space; internal names stay the keys.
std::string DisplayNameFor(const std::string& internalName);

}  // namespace orv::fx
