/*
 * Checks that BuildParamUniformLines declares one GLSL uniform per parameter, typed by its FFGL
 * type.
 */
#include <gtest/gtest.h>

#include "ffglqs/Param.h"
#include "ffglqs/Plugin.h"

namespace {

std::shared_ptr<ffglqs::Param> Typed(const char* name, FFUInt32 type) {
    // A plain Param with default 0; only its name and type affect the uniform lines.
    return std::make_shared<ffglqs::Param>(name, type, 0.0f);
}

TEST(ParamUniformLines, OneLinePerParameterWithColourGroupsJoined) {
    const std::vector<std::shared_ptr<ffglqs::Param>> params = {
        Typed("Amount", ff::TypeStandard), Typed("Tint", ff::TypeRed),    Typed("TintG", ff::TypeGreen),
        Typed("TintB", ff::TypeBlue),      Typed("Flash", ff::TypeEvent), Typed("On", ff::TypeBoolean),
        Typed("Data", ff::TypeBuffer),     Typed("Hue", ff::TypeHue),     Typed("Sat", ff::TypeSaturation),
        Typed("Bri", ff::TypeBrightness),  Typed("Alp", ff::TypeAlpha),   Typed("Mode", ff::TypeOption),
        Typed("Red", ff::TypeRed),  // a lone red is a plain float
    };
    // Red, green and blue in a row join into one vec3 named after the red, and hue, saturation,
    // brightness and alpha join into one vec4 named after the hue. Events and booleans become
    // bool, standard and option parameters become float, and the buffer gets no line.
    EXPECT_EQ(ffglqs::BuildParamUniformLines(params),
              "uniform float Amount;\n"
              "uniform vec3 Tint;\n"
              "uniform bool Flash;\n"
              "uniform bool On;\n"
              "uniform vec4 Hue;\n"
              "uniform float Mode;\n"
              "uniform float Red;\n");
}

}  // namespace
