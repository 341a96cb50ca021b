/*
 * Tests of the plug-in description printers: a fixed PluginInfo and two parameters, a value range
 * and an option list, are passed to InfoText and InfoJson, and each test checks that expected
 * pieces appear somewhere in the output. Also covered are JsonString escaping and the fallback
 * names for unknown type codes.
 */
#include <gtest/gtest.h>

#include "InfoPrinter.h"

namespace ffhost {
namespace {

host::PluginInfo Info() {
    host::PluginInfo info;
    info.apiMajor = 2;
    info.apiMinor = 1;
    info.uniqueId = "ZQ2K";
    // The quotes in the name check that InfoJson escapes them.
    info.name = "Test \"Effect\"";
    info.type = ff::TypeEffect;
    info.pluginMajor = 1;
    return info;
}

std::vector<host::ParameterDescription> Parameters() {
    host::ParameterDescription range;
    range.index = 0;
    range.internalName = "Line_Width";
    range.displayName = "Line Width";
    range.type = ff::TypeStandard;
    range.defaultValue = 0.5f;
    range.minimum = 0;
    range.maximum = 120;
    host::ParameterDescription option;
    option.index = 1;
    option.internalName = "Render_Scale";
    option.displayName = "Render Scale";
    option.type = ff::TypeOption;
    // The default 3 is the value of the "50%" option, so the table shows it as "50% (3)".
    option.defaultValue = 3;
    option.options = {{"Auto", 0}, {"Full", 1}, {"75%", 2}, {"50%", 3}};
    return {range, option};
}

TEST(InfoPrinter, TableShowsIdentityAndEveryParameter) {
    const std::string text = InfoText(Info(), Parameters());
    for (const char* expected :
         {"ZQ2K", "type effect", "FFGL API 2.1", "plug-in version 1.0", "2 parameters", "Line_Width",
          "Line Width", "standard", "0 to 120", "Render Scale", "50% (3)", "Auto=0, Full=1, 75%=2, 50%=3"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

TEST(InfoPrinter, JsonCarriesTheSameFacts) {
    const std::string json = InfoJson(Info(), Parameters());
    for (const char* expected :
         {"\"id\": \"ZQ2K\"", "\"name\": \"Test \\\"Effect\\\"\"", "\"apiVersion\": \"2.1\"",
          "\"name\": \"Line_Width\", \"displayName\": \"Line Width\", \"type\": \"standard\", \"typeCode\": "
          "10, "
          "\"default\": 0.5, \"min\": 0, \"max\": 120}",
          "\"options\": [{\"label\": \"Auto\", \"value\": 0}, {\"label\": \"Full\", \"value\": 1}"}) {
        EXPECT_NE(json.find(expected), std::string::npos) << expected << "\n" << json;
    }
    // No parameters is an empty list, not a missing key.
    const std::string empty = InfoJson(Info(), {});
    ASSERT_NE(empty.find("\"parameters\""), std::string::npos) << empty;
    // The first "parameters" key must be the one followed by an empty list.
    EXPECT_EQ(empty.find("\"parameters\": []"), empty.find("\"parameters\"")) << empty;
}

TEST(InfoPrinter, JsonStringsAlwaysParse) {
    EXPECT_EQ(JsonString("plain"), "\"plain\"");
    EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(JsonString("tab\tnew\n"), "\"tab\\u0009new\\u000a\"");
    EXPECT_EQ(JsonString("caf\xC3\xA9"), "\"caf\xC3\xA9\"");  // valid UTF-8 passes through
    // A byte that does not start valid UTF-8 is escaped as the code point of the same value.
    EXPECT_EQ(JsonString("bad\xFF"), "\"bad\\u00ff\"");       // a stray byte is escaped
    EXPECT_EQ(JsonString("cut\xC3"), "\"cut\\u00c3\"");       // so is a truncated sequence
}

TEST(InfoPrinter, TypeNames) {
    EXPECT_EQ(PluginTypeName(ff::TypeMixer), "mixer");
    // An unknown code falls back to "type" followed by its number.
    EXPECT_EQ(PluginTypeName(9), "type 9");
    EXPECT_EQ(ParameterTypeName(ff::TypeOption), "option");
    EXPECT_EQ(ParameterTypeName(ff::TypeText), "text");
    EXPECT_EQ(ParameterTypeName(77), "type 77");
}

}  // namespace
}  // namespace ffhost
