/*
 * Declares the strand effect's own parameters, names its source for compile messages, promises
 * transparent black outside the person, and hands the strands shader to the framework.
 */
#include "Flow.h"

#include "FlowShaders.h"

namespace {
// With this true, the framework adds "Studio_3D" and assembles the relief block.
constexpr bool kWith3D = true;
constexpr int kAutoDebrisSparks = 7;
// Mask kind 0 means person by alpha.
constexpr int kMaskPersonByAlpha = 0;
}  // namespace

Flow::Flow() {
    using ffglqs::ParamOption;
    using ffglqs::ParamRange;
    AddParam(ParamOption::Create("Palette",
                                 std::vector<ParamOption::Option>{{"Neon", 0.0f},
                                                                  {"Fire", 0.0f},
                                                                  {"Ice", 0.0f},
                                                                  {"Mono", 0.0f},
                                                                  {"Pastel", 0.0f},
                                                                  {"Acid", 0.0f},
                                                                  {"Influence", 0.0f}},
                                 6));
    AddParam(ParamRange::Create("Density", 34.0f, {4.0f, 120.0f}));
    AddParam(ParamRange::Create("Line_Width", 0.5f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Turbulence", 1.0f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Follow_Image", 0.35f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Flow_Speed", 0.6f, {0.0f, 3.0f}));
    AddParam(ParamRange::Create("Dash", 0.45f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Glow", 0.3f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Body_Show", 0.0f, {0.0f, 1.0f}));
    SetSourceName("strands_frag.glsl");
    // Strands and body show are both scaled by the mask, which is the picture's alpha or 0 with it.
    DrawOnlyOverPerson();
    // This must follow every AddParam above. It looks for "Motion_Sens" among them, appends the
    // common parameters after them, and sets display names over the whole list.
    SetupEffect(std::string(orv::glsl::strands_frag), kWith3D, kAutoDebrisSparks, kMaskPersonByAlpha);
}
