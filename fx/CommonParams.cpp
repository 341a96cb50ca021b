/*
 * Holds the framework's table of internal parameter names with their fallback values, and builds
 * the common parameters from it. Ranges run from zero to a maximum chosen for each parameter.
 * Option lists take the fallback, cast to an index, as their default entry, except that Scope and
 * Mask_Source defaults follow the effect's mask choice. FrameParamInfo indexes the table by the
 * enum value.
 */
#include "CommonParams.h"

#include <algorithm>

namespace orv::fx {
namespace {

using ffglqs::ParamOption;
using ffglqs::ParamRange;

// One row per FrameParam in enum order, which FrameParamInfo depends on. For an option parameter,
// the fallback is the index of its default label: Scope's 1.0 selects "Person".
constexpr FrameParamEntry kFrameParams[kFrameParamCount] = {
    {"Motion_Mode", 0.0f},  // "No Motion"
    {"Motion", 1.0f},      {"Motion_Sens", 0.6f},  {"Motion_Decay", 0.92f}, {"Studio_3D", 0.0f},
    {"Debris", 0.35f},     {"Collide", 1.0f},      {"Ground", 1.0f},        {"Material", 0.0f},  // "None"
    {"Edge_Smooth", 0.8f}, {"Inertia", 1.0f},      {"Scope", 1.0f},                              // "Person"
    {"Mask_Source", 0.0f},                          // "Alpha (OrvAlpha)"
    {"Luma_Key", 0.12f},   {"Render_Scale", 0.0f},  // "Auto"
    {"Delay", 0.1f},  // read only when an effect declares it; else the configured interval
};

// Material's fallback of 0 selects "None".
const std::vector<std::string> kMaterialLabels = {
    "None",    "Auto",     "Fragment", "Solid",  "Leaf Paper", "Water",
    "Viscous", "Gas Fire", "Light",    "Sparks", "Sand Dust",  "Digital",
};

std::shared_ptr<ffglqs::Param> Range(FrameParam param, float maximum) {
    const FrameParamEntry& entry = FrameParamInfo(param);
    return ParamRange::Create(entry.name, entry.fallback, {0.0f, maximum});
}

std::shared_ptr<ffglqs::Param> Option(FrameParam param, const std::vector<std::string>& labels,
                                      int defaultEntry) {
    return ParamOption::CreateFromLabels(FrameParamInfo(param).name, labels, defaultEntry);
}

// The cast truncates, so a fallback of 1.0f becomes entry 1.
int DefaultEntry(FrameParam param) { return static_cast<int>(FrameParamInfo(param).fallback); }

}  // namespace

const FrameParamEntry& FrameParamInfo(FrameParam param) { return kFrameParams[static_cast<int>(param)]; }

// Any kind other than 1 or 2, negative ones included, falls to PersonAlpha.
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
        params.push_back(
            Option(FrameParam::MotionMode, {"No Motion", "Motion"}, DefaultEntry(FrameParam::MotionMode)));
        params.push_back(Range(FrameParam::Motion, 1.0f));
        params.push_back(Range(FrameParam::MotionSens, 1.0f));
        // The decay range stops at 0.99, above its 0.92 default.
        params.push_back(Range(FrameParam::MotionDecay, 0.99f));
    }
    // "Delay" is never added here; only an effect that declares it has it.
    if (choices.add3D) params.push_back(Range(FrameParam::Studio3D, 1.0f));
    params.push_back(Range(FrameParam::Debris, 1.0f));
    params.push_back(Range(FrameParam::Collide, 1.0f));
    params.push_back(Range(FrameParam::Ground, 1.0f));
    params.push_back(Option(FrameParam::Material, kMaterialLabels, DefaultEntry(FrameParam::Material)));
    params.push_back(Range(FrameParam::EdgeSmooth, 1.0f));
    // Inertia runs to 2 around its default of 1.
    params.push_back(Range(FrameParam::Inertia, 2.0f));
    // A full-frame mask makes "Full Frame" (entry 0) the default; otherwise the table's 1 selects
    // "Person".
    const int scopeDefault = choices.mask == MaskDefault::FullFrame ? 0 : DefaultEntry(FrameParam::Scope);
    params.push_back(Option(FrameParam::Scope, {"Full Frame", "Person"}, scopeDefault));
    // A luma-key mask defaults to "Luma Key" (entry 1); otherwise the table's 0 selects "Alpha
    // (OrvAlpha)".
    const int sourceDefault =
        choices.mask == MaskDefault::PersonLumaKey ? 1 : DefaultEntry(FrameParam::MaskSource);
    params.push_back(Option(FrameParam::MaskSource, {"Alpha (OrvAlpha)", "Luma Key"}, sourceDefault));
    params.push_back(Range(FrameParam::LumaKey, 1.0f));
    params.push_back(Option(FrameParam::RenderScale, {"Auto", "Full", "75%", "50%"},
                            DefaultEntry(FrameParam::RenderScale)));
    return params;
}

std::string DisplayNameFor(const std::string& internalName) {
    std::string display = internalName;
    // For example, "Line_Width" becomes "Line Width".
    std::replace(display.begin(), display.end(), '_', ' ');
    return display;
}

}  // namespace orv::fx
