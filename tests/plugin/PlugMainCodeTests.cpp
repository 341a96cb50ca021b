// The host boundary of the built library: identity, the function-code table and the 24
// parameters a host sees, all through the exported plugMain.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PluginFixture.h"

namespace {

using namespace orv::test;

// The library is loaded once for the whole suite and every test shares it, so library-wide state a
// test changes, such as Deinitialise, carries into the tests that follow.
class PlugMainCodes : public testing::Test {
protected:
    static void SetUpTestSuite() { plugin_ = LoadOrvPlugin(); }
    static void TearDownTestSuite() { plugin_.reset(); }
    // The instance defaults to null, so a call exercises the library-wide codes unless a test
    // passes an instance handle of its own.
    FFMixed Call(FFUInt32 code, FFMixed input, FFInstanceID instance = nullptr) {
        return plugin_->Call(code, input, instance);
    }
    static std::shared_ptr<host::LoadedPlugin> plugin_;
};
std::shared_ptr<host::LoadedPlugin> PlugMainCodes::plugin_;

TEST_F(PlugMainCodes, IdentityRecords) {
    // GetInfo hands back a pointer to the library's own record in PointerValue; the test reads it
    // and never frees it.
    const auto* info = static_cast<const PluginInfoStruct*>(Call(ff::GetInfo, MixedUInt(0)).PointerValue);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->APIMajorVersion, 2u);
    EXPECT_EQ(info->APIMinorVersion, 1u);
    // The ID field is built with an explicit length of four, so it is compared as exactly four
    // bytes rather than as a terminated string.
    EXPECT_EQ(std::string(info->PluginUniqueID, 4), "ZQ2K");
    EXPECT_STREQ(info->PluginName, "Orv Fumaroleon");
    EXPECT_EQ(info->PluginType, ff::TypeEffect);
    const auto* extended =
        static_cast<const PluginExtendedInfoStruct*>(Call(ff::GetExtendedInfo, MixedUInt(0)).PointerValue);
    ASSERT_NE(extended, nullptr);
    EXPECT_EQ(extended->PluginMajorVersion, 1u);
    EXPECT_EQ(extended->PluginMinorVersion, 0u);
    EXPECT_STREQ(extended->Description, "");
    EXPECT_STREQ(extended->About, "");
    EXPECT_EQ(extended->FreeFrameExtendedDataSize, 0u);
}

// Each case names a code, its FFMixed input and the UIntValue expected back; GetParameterName
// returns a pointer rather than a status, so it is checked on its own below the loop.
TEST_F(PlugMainCodes, ResultTableWithoutAnInstance) {
    // The size fields start at 7 and 9 so the checks after the loop can tell whether the failing
    // call still zeroed them.
    GetThumbnailStruct thumbnail{7, 9, nullptr};
    struct Case {
        const char* what;
        FFUInt32 code;
        FFMixed input;
        FFUInt32 expected;
    };
    // With 24 parameters, index 24 is the first one out of range; Palette's 7 entries match its
    // option list in HostSeesTheTwentyFourParameters.
    const Case cases[] = {
        {"parameter count", ff::GetNumParameters, MixedUInt(0), 24},
        {"capability set time", ff::GetPluginCaps, MixedUInt(ff::CapSetTime), 1},
        {"minimum inputs", ff::GetPluginCaps, MixedUInt(ff::CapMinInputFrames), 1},
        {"maximum inputs", ff::GetPluginCaps, MixedUInt(ff::CapMaxInputFrames), 1},
        {"top-left orientation", ff::GetPluginCaps, MixedUInt(ff::CapTopLeftTextureOrientation), 0},
        {"unknown capability", ff::GetPluginCaps, MixedUInt(1234), 0},
        {"type of Palette", ff::GetParameterType, MixedUInt(0), ff::TypeOption},
        {"type of Density", ff::GetParameterType, MixedUInt(1), ff::TypeStandard},
        {"type out of range", ff::GetParameterType, MixedUInt(24), FF_FAIL},
        {"Palette entries", ff::GetNumParameterElements, MixedUInt(0), 7},
        {"initialise", ff::InitialiseV2, MixedUInt(0), FF_SUCCESS},
        {"short name", ff::GetPluginShortName, MixedUInt(0), 0},
        {"usage", ff::GetParameterUsage, MixedUInt(0), 0},
        {"thumbnail", ff::GetThumbnail, MixedPointer(&thumbnail), FF_FAIL},
        {"thumbnail without buffer", ff::GetThumbnail, MixedPointer(nullptr), FF_FAIL},
        {"instantiate without viewport", ff::InstantiateGL, MixedPointer(nullptr), FF_FAIL},
        {"retired code 1", 1, MixedUInt(0), FF_FAIL},
        {"unknown code", 999, MixedUInt(0), FF_FAIL},
        {"range without query", ff::GetRange, MixedPointer(nullptr), FF_FAIL},
        {"default out of range", ff::GetParameterDefault, MixedUInt(99), FF_FAIL},
    };
    for (const Case& c : cases) EXPECT_EQ(Call(c.code, c.input).UIntValue, c.expected) << c.what;
    // Even though both thumbnail requests fail, the size fields of the structure are expected back
    // at zero.
    EXPECT_EQ(thumbnail.width, 0u);
    EXPECT_EQ(thumbnail.height, 0u);
    // An out-of-range name comes back as a null pointer rather than as FF_FAIL in UIntValue.
    EXPECT_EQ(Call(ff::GetParameterName, MixedUInt(24)).PointerValue, nullptr);
}

// Code 50 takes the get-string structure, as code 51 does; no parameter has a group, so the host's
// buffer receives the empty name, within its maxToWrite bytes (which exclude the terminator).
TEST_F(PlugMainCodes, ParameterGroupIsAnEmptyNameInTheHostsBuffer) {
    // bufferAfter is always compared as eight bytes, embedded NULs included, against the host
    // buffer once the call has returned.
    struct Case {
        const char* what;
        FFUInt32 parameter;
        FFUInt32 maxToWrite;
        bool withBuffer;
        FFUInt32 expected;
        const char* bufferAfter;
    };
    // For "first parameter", maxToWrite 7 leaves room, so only the terminator lands in byte 0 and
    // bytes 1 to 7 stay 'x'. For "no room at all", maxToWrite 0 writes nothing yet still succeeds.
    // Every failing case leaves all eight bytes untouched.
    const Case cases[] = {
        {"first parameter", 0, 7, true, FF_SUCCESS, "\0xxxxxxx"},
        {"last parameter, one byte", 23, 1, true, FF_SUCCESS, "\0xxxxxxx"},
        {"no room at all", 5, 0, true, FF_SUCCESS, "xxxxxxxx"},
        {"parameter out of range", 24, 7, true, FF_FAIL, "xxxxxxxx"},
        {"huge parameter number", 0xFFFFFFFFu, 7, true, FF_FAIL, "xxxxxxxx"},
        {"no buffer", 0, 7, false, FF_FAIL, "xxxxxxxx"},
    };
    for (const Case& c : cases) {
        char buffer[8];
        // The buffer is refilled with 'x' for each case, so any byte the library writes shows up
        // in the comparison.
        std::memset(buffer, 'x', sizeof(buffer));
        // When withBuffer is false the structure carries a null buffer with a nonzero maxToWrite,
        // and the call must fail without writing anything.
        GetStringStruct query{c.parameter, {c.withBuffer ? buffer : nullptr, c.maxToWrite}};
        EXPECT_EQ(Call(ff::GetParameterGroup, MixedPointer(&query)).UIntValue, c.expected) << c.what;
        // Both sides are built with an explicit length, so bytes after a written NUL are still
        // compared.
        EXPECT_EQ(std::string(buffer, sizeof(buffer)), std::string(c.bufferAfter, sizeof(buffer))) << c.what;
    }
    EXPECT_EQ(Call(ff::GetParameterGroup, MixedPointer(nullptr)).UIntValue, FF_FAIL) << "no structure";
}

// Code 2 succeeds and leaves the library answering: what it handed out before stays readable, and
// a host that initialises again gets the same answers.
TEST_F(PlugMainCodes, DeinitialiseKeepsEarlierAnswersAndLaterCallsWorking) {
    // The pointer is taken before Deinitialise, then read again afterwards; the copy gives the
    // text it must still hold.
    const auto* name = static_cast<const char*>(Call(ff::GetParameterName, MixedUInt(2)).PointerValue);
    ASSERT_NE(name, nullptr);
    const std::string copied = name;
    EXPECT_EQ(Call(ff::Deinitialise, MixedUInt(0)).UIntValue, FF_SUCCESS);
    EXPECT_EQ(std::string(name), copied);
    EXPECT_EQ(Call(ff::Deinitialise, MixedUInt(0)).UIntValue, FF_SUCCESS) << "twice";
    // Initialising again after two deinitialisations must restore the same answers, and it leaves
    // the shared library initialised for the remaining tests.
    EXPECT_EQ(Call(ff::InitialiseV2, MixedUInt(0)).UIntValue, FF_SUCCESS);
    EXPECT_EQ(Call(ff::GetNumParameters, MixedUInt(0)).UIntValue, 24u);
    EXPECT_STREQ(static_cast<const char*>(Call(ff::GetParameterName, MixedUInt(2)).PointerValue),
                 "Line_Width");
}

TEST_F(PlugMainCodes, InstanceCodesFailWithoutALiveInstance) {
    // The address of a local int was never returned by InstantiateGL, so the library must treat it
    // as an unknown instance.
    int notAnInstance = 0;
    // Both inputs point to real memory, so each failure comes from the instance check and not from
    // a null input.
    SetParameterStruct set{0, MixedFloat(1.0f)};
    double time = 1.0;
    const FFUInt32 codes[] = {ff::GetParameterDisplay,
                              ff::SetParameter,
                              ff::GetParameter,
                              ff::GetInputStatus,
                              ff::ProcessOpenGL,
                              ff::DeinstantiateGL,
                              ff::SetTime,
                              ff::Connect,
                              ff::Disconnect,
                              ff::Resize,
                              ff::SetBeatInfo,
                              ff::SetHostInfo,
                              ff::SetSampleRate,
                              ff::GetParameterEvents,
                              ff::EnablePluginCap,
                              ff::GetParameterDisplayName,
                              ff::SetParameterElementValue};
    // Each code is tried twice: once with a null instance and once with the unknown one, each time
    // with a different input structure.
    for (FFUInt32 code : codes) {
        EXPECT_EQ(Call(code, MixedPointer(&set), nullptr).UIntValue, FF_FAIL)
            << "null instance, code " << code;
        EXPECT_EQ(Call(code, MixedPointer(&time), &notAnInstance).UIntValue, FF_FAIL)
            << "unknown instance, code " << code;
    }
}

TEST_F(PlugMainCodes, HostSeesTheTwentyFourParameters) {
    struct Row {
        const char* name;
        FFUInt32 type;
        float defaultValue;
        float min, max;
        // Empty for standard parameters; for option parameters each label's value must equal its
        // index.
        std::vector<std::string> options;
    };
    // An option parameter's default is an index into its labels: Palette's default 6 selects
    // "Influence", and Render_Scale's 0 selects "Auto", while the range of every option parameter
    // stays 0 to 1.
    const std::vector<Row> rows = {
        {"Palette", ff::TypeOption, 6, 0, 1, {"Neon", "Fire", "Ice", "Mono", "Pastel", "Acid", "Influence"}},
        {"Density", ff::TypeStandard, 34, 4, 120, {}},
        {"Line_Width", ff::TypeStandard, 0.5f, 0, 1, {}},
        {"Turbulence", ff::TypeStandard, 1, 0, 1, {}},
        {"Follow_Image", ff::TypeStandard, 0.35f, 0, 1, {}},
        {"Flow_Speed", ff::TypeStandard, 0.6f, 0, 3, {}},
        {"Dash", ff::TypeStandard, 0.45f, 0, 1, {}},
        {"Glow", ff::TypeStandard, 0.3f, 0, 1, {}},
        {"Body_Show", ff::TypeStandard, 0, 0, 1, {}},
        {"Motion_Mode", ff::TypeOption, 0, 0, 1, {"No Motion", "Motion"}},
        {"Motion", ff::TypeStandard, 1, 0, 1, {}},
        {"Motion_Sens", ff::TypeStandard, 0.6f, 0, 1, {}},
        {"Motion_Decay", ff::TypeStandard, 0.92f, 0, 0.99f, {}},
        {"Studio_3D", ff::TypeStandard, 0, 0, 1, {}},
        {"Debris", ff::TypeStandard, 0.35f, 0, 1, {}},
        {"Collide", ff::TypeStandard, 1, 0, 1, {}},
        {"Ground", ff::TypeStandard, 1, 0, 1, {}},
        {"Material",
         ff::TypeOption,
         0,
         0,
         1,
         {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light",
          "Sparks", "Sand Dust", "Digital"}},
        {"Edge_Smooth", ff::TypeStandard, 0.8f, 0, 1, {}},
        {"Inertia", ff::TypeStandard, 1, 0, 2, {}},
        {"Scope", ff::TypeOption, 1, 0, 1, {"Full Frame", "Person"}},
        {"Mask_Source", ff::TypeOption, 0, 0, 1, {"Alpha (OrvAlpha)", "Luma Key"}},
        {"Luma_Key", ff::TypeStandard, 0.12f, 0, 1, {}},
        {"Render_Scale", ff::TypeOption, 0, 0, 1, {"Auto", "Full", "75%", "50%"}},
    };
    // The description list comes from the host wrapper's load of the library, not from the raw
    // calls made in this loop.
    const auto& params = plugin_->Parameters();
    // The sizes are asserted first so that indexing params by the row number further down stays
    // within bounds.
    ASSERT_EQ(params.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const host::ParameterDescription& p = params[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(p.index, i);
        EXPECT_EQ(p.internalName, row.name);
        EXPECT_EQ(p.type, row.type);
        EXPECT_FLOAT_EQ(p.defaultValue, row.defaultValue);
        EXPECT_FLOAT_EQ(p.minimum, row.min);
        EXPECT_FLOAT_EQ(p.maximum, row.max);
        // This assertion stops the case before the inner loop can index past the end of a shorter
        // option list.
        ASSERT_EQ(p.options.size(), row.options.size());
        for (std::size_t k = 0; k < row.options.size(); ++k) {
            EXPECT_EQ(p.options[k].label, row.options[k]);
            EXPECT_FLOAT_EQ(p.options[k].value, static_cast<float>(k));
        }
        // Display names are an instance question (code 51), checked by the instance tests.
        EXPECT_EQ(
            std::string(static_cast<const char*>(Call(ff::GetParameterName, MixedUInt(i)).PointerValue)),
            row.name);
    }
}

}  // namespace
