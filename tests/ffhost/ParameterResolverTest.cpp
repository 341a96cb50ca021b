/*
 * Tests ResolveParameter, which turns one NAME=VALUE text into a ParameterSetting (index, value,
 * or text for text parameters) against a list of parameter descriptions, and ResolveParameters,
 * which does the same for several. Range and Option build descriptions the way a plug-in would
 * report them, and Parameters assembles a fixed list from them that every case resolves against.
 * The tables cover the spellings accepted for names and values, the error text for each refusal,
 * and the rule that an exact name beats a relaxed match.
 */
#include <gtest/gtest.h>

#include "ParameterResolver.h"

namespace ffhost {
namespace {

// The display name is the internal name with underscores turned to spaces, e.g. "Line_Width"
// becomes "Line Width", so the cases can reach one parameter under both spellings.
host::ParameterDescription Range(FFUInt32 index, const std::string& name, float low, float high) {
    host::ParameterDescription p;
    p.index = index;
    p.internalName = name;
    p.displayName = name;
    for (char& c : p.displayName) c = c == '_' ? ' ' : c;
    p.type = ff::TypeStandard;
    p.minimum = low;
    p.maximum = high;
    return p;
}

// Labels are numbered by their position as float values: {"Neon", "Fire", "Ice"} gives Neon 0,
// Fire 1, Ice 2, which is the value a label resolves to.
host::ParameterDescription Option(FFUInt32 index, const std::string& name, std::vector<std::string> labels) {
    host::ParameterDescription p = Range(index, name, 0, 1);
    p.type = ff::TypeOption;
    for (std::size_t i = 0; i < labels.size(); ++i) p.options.push_back({labels[i], float(i)});
    return p;
}

// A parameter list shaped like a real effect's: ranges in their own units, options with
// labels that hold spaces and symbols, a switch and a text parameter.
std::vector<host::ParameterDescription> Parameters() {
    std::vector<host::ParameterDescription> list = {
        Option(0, "Palette", {"Neon", "Fire", "Ice"}),
        Range(1, "Density", 4, 120),
        Range(2, "Line_Width", 0, 1),
        Option(3, "Render_Scale", {"Auto", "Full", "75%", "50%"}),
        Option(4, "Mask_Source", {"Alpha (OrvAlpha)", "Luma Key", "Luma Inverted"}),
        Range(5, "Enabled", 0, 1),
        Range(6, "Caption", 0, 1),
    };
    // The type is changed after building, so index 5 becomes a switch (accepting on/off/true/false
    // words) and index 6 a text parameter.
    list[5].type = ff::TypeBoolean;
    list[6].type = ff::TypeText;
    return list;
}

struct Resolved {
    std::string assignment;
    FFUInt32 index;
    float value;
};

// Worked cases: "Render Scale=50%" finds the label 50% at position 3, so 3.0; "Mask Source=luma i"
// is a prefix of only Luma Inverted, so 2.0; "Palette=fi" is a prefix of only Fire, so 1.0;
// "Palette=0" is taken as the option's number itself.
TEST(ParameterResolver, AcceptsInternalAndDisplayNamesNumbersAndLabels) {
    const Resolved cases[] = {
        {"Density=120", 1, 120.0f},
        {"Density=4", 1, 4.0f},
        {"Line_Width=0.7", 2, 0.7f},
        {"Line Width=0.25", 2, 0.25f},
        {"line width = 1", 2, 1.0f},
        {"LINE_WIDTH=0", 2, 0.0f},
        {"Palette=Fire", 0, 1.0f},
        {"Palette=ice", 0, 2.0f},
        {"Palette=0", 0, 0.0f},
        {"Render Scale=50%", 3, 3.0f},
        {"Render_Scale=75%", 3, 2.0f},
        {"Mask Source=Alpha (OrvAlpha)", 4, 0.0f},
        {"Mask_Source=luma key", 4, 1.0f},
        {"Mask Source=Alpha", 4, 0.0f},
        {"Mask Source=luma i", 4, 2.0f},
        {"Palette=fi", 0, 1.0f},
        {"Enabled=on", 5, 1.0f},
        {"Enabled=FALSE", 5, 0.0f},
        {"Enabled=1", 5, 1.0f},
    };
    for (const Resolved& c : cases) {
        ParameterSetting setting;
        std::string error;
        // Parameters() is built anew for each case, so no case can depend on what an earlier one
        // resolved.
        ASSERT_TRUE(ResolveParameter(Parameters(), c.assignment, &setting, &error))
            << c.assignment << ": " << error;
        EXPECT_EQ(setting.index, c.index) << c.assignment;
        EXPECT_EQ(setting.value, c.value) << c.assignment;
        EXPECT_FALSE(setting.isText);
    }
}

TEST(ParameterResolver, TextParametersKeepTheWholeValue) {
    ParameterSetting setting;
    std::string error;
    // Only the first '=' splits the assignment, and a text value keeps its surrounding spaces: "
    // a=b " comes back whole.
    ASSERT_TRUE(ResolveParameter(Parameters(), "Caption= a=b ", &setting, &error)) << error;
    EXPECT_TRUE(setting.isText);
    EXPECT_EQ(setting.text, " a=b ");
}

struct Rejected {
    std::string assignment;
    std::vector<std::string> mentions;
};

TEST(ParameterResolver, ErrorsNameTheFix) {
    // Refusals covered: 3.9 is below the minimum of 4; nan, inf, 1e40 (beyond float range) and an
    // empty value count as not a number; "Luma" is a prefix of two labels and is refused as
    // ambiguous; "Density" lacks '='.
    const Rejected cases[] = {
        {"Colour=3",
         {"unknown parameter 'Colour'", "Palette, Density, Line_Width, Render_Scale", "display names"}},
        {"Line Widht=0.5", {"unknown parameter 'Line Widht'", "did you mean 'Line Width'?"}},
        {"pallete=Fire", {"did you mean 'Palette'?"}},
        {"Density=200", {"Density", "between 4 and 120", "200"}},
        {"Density=3.9", {"between 4 and 120"}},
        {"Line Width=-0.1", {"Line Width", "between 0 and 1"}},
        {"Density=lots", {"Density wants a number from 4 to 120", "'lots'"}},
        {"Density=nan", {"wants a number"}},
        {"Density=inf", {"wants a number"}},
        {"Density=1e40", {"wants a number"}},
        {"Density=", {"wants a number"}},
        {"Palette=Lava", {"Palette has no option 'Lava'", "Neon, Fire, Ice"}},
        {"Palette=7", {"no option '7'"}},
        {"Render Scale=60%", {"Auto, Full, 75%, 50%"}},
        {"Mask Source=Luma", {"could be any of Luma Key, Luma Inverted", "type more"}},
        {"Enabled=maybe", {"switch", "on or off"}},
        {"Density", {"NAME=VALUE"}},
    };
    for (const Rejected& c : cases) {
        ParameterSetting setting;
        std::string error;
        ASSERT_FALSE(ResolveParameter(Parameters(), c.assignment, &setting, &error)) << c.assignment;
        for (const std::string& word : c.mentions) {
            EXPECT_NE(error.find(word), std::string::npos) << c.assignment << " -> " << error;
        }
    }
}

// Two names that differ only in case: an exact spelling picks its own parameter, while "speed"
// matches both once case is ignored and is refused.
TEST(ParameterResolver, ExactSpellingWinsOverARelaxedMatch) {
    // "Speed" and "SPEED" differ only in case: each exact name finds its own, other spellings
    // are ambiguous and refused rather than guessed.
    std::vector<host::ParameterDescription> list = {Range(0, "Speed", 0, 1), Range(1, "SPEED", 0, 10)};
    ParameterSetting setting;
    std::string error;
    ASSERT_TRUE(ResolveParameter(list, "SPEED=5", &setting, &error)) << error;
    EXPECT_EQ(setting.index, 1u);
    ASSERT_TRUE(ResolveParameter(list, "Speed=0.5", &setting, &error)) << error;
    EXPECT_EQ(setting.index, 0u);
    EXPECT_FALSE(ResolveParameter(list, "speed=0.5", &setting, &error));
}

// ResolveParameters succeeds only when every assignment does; one unknown name fails the whole
// call, and an empty parameter list is reported as having no parameters.
TEST(ParameterResolver, AllAssignmentsOrFirstError) {
    std::vector<ParameterSetting> settings;
    std::string error;
    ASSERT_TRUE(ResolveParameters(Parameters(), {"Palette=Neon", "Density=50"}, &settings, &error)) << error;
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(settings[1].value, 50.0f);
    EXPECT_FALSE(ResolveParameters(Parameters(), {"Palette=Neon", "Nope=1"}, &settings, &error));
    EXPECT_NE(error.find("'Nope'"), std::string::npos);
    EXPECT_FALSE(ResolveParameters({}, {"Any=1"}, &settings, &error));
    EXPECT_NE(error.find("no parameters"), std::string::npos);
}

}  // namespace
}  // namespace ffhost
