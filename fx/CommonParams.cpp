#include "CommonParams.h"

#include <algorithm>

namespace orv::fx {
namespace {

using ffglqs::ParamOption;
using ffglqs::ParamRange;

const std::vector<std::string> kMaterialLabels = {
    "None",    "Auto",     "Fragment", "Solid",  "Leaf Paper", "Water",
    "Viscous", "Gas Fire", "Light",    "Sparks", "Sand Dust",  "Digital",
};

}  // namespace

MaskDefault MaskDefaultFromKind(int kind) {
    switch (kind) {
        case 1: return MaskDefault::PersonLumaKey;
        case 2: return MaskDefault::FullFrame;
        default: return MaskDefault::PersonAlpha;
    }
}

std::vector<std::shared_ptr<ffglqs::Param>> MakeCommonParams(const CommonParamChoices& choices) {
    std::vector<std::shared_ptr<ffglqs::Param>> params;
    if (choices.addMotion) {
        params.push_back(ParamOption::CreateFromLabels("Motion_Mode", {"No Motion", "Motion"}, 0));
        params.push_back(ParamRange::Create("Motion", 1.0f, {0.0f, 1.0f}));
        params.push_back(ParamRange::Create("Motion_Sens", 0.6f, {0.0f, 1.0f}));
        params.push_back(ParamRange::Create("Motion_Decay", 0.92f, {0.0f, 0.99f}));
    }
    if (choices.add3D) params.push_back(ParamRange::Create("Studio_3D", 0.0f, {0.0f, 1.0f}));
    params.push_back(ParamRange::Create("Debris", 0.35f, {0.0f, 1.0f}));
    params.push_back(ParamRange::Create("Collide", 1.0f, {0.0f, 1.0f}));
    params.push_back(ParamRange::Create("Ground", 1.0f, {0.0f, 1.0f}));
    params.push_back(ParamOption::CreateFromLabels("Material", kMaterialLabels, 0));
    params.push_back(ParamRange::Create("Edge_Smooth", 0.8f, {0.0f, 1.0f}));
    params.push_back(ParamRange::Create("Inertia", 1.0f, {0.0f, 2.0f}));
    const int scopeDefault = choices.mask == MaskDefault::FullFrame ? 0 : 1;
    params.push_back(ParamOption::CreateFromLabels("Scope", {"Full Frame", "Person"}, scopeDefault));
    const int sourceDefault = choices.mask == MaskDefault::PersonLumaKey ? 1 : 0;
    params.push_back(
        ParamOption::CreateFromLabels("Mask_Source", {"Alpha (OrvAlpha)", "Luma Key"}, sourceDefault));
    params.push_back(ParamRange::Create("Luma_Key", 0.12f, {0.0f, 1.0f}));
    params.push_back(ParamOption::CreateFromLabels("Render_Scale", {"Auto", "Full", "75%", "50%"}, 0));
    return params;
}

std::string DisplayNameFor(const std::string& internalName) {
    std::string display = internalName;
    std::replace(display.begin(), display.end(), '_', ' ');
    return display;
}

}  // namespace orv::fx
