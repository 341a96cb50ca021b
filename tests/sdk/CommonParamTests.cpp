/*
 * Checks the shared parameter rows and how frame parameters are read. MakeCommonParams builds rows
 * from an effect's choices: motion rows, a 3D row and a mask default. FXBase setup puts an
 * effect's own parameters ahead of these rows. ResolveFrameParams maps names to indices once, and
 * FrameParams reads a value snapshot through those indices, falling back per parameter. The last
 * tests check an effect's resulting config flags and the fragment text assembled for Flow.
 */
#include <gtest/gtest.h>

#include "CommonParams.h"
#include "Flow.h"
#include "FrameParams.h"

namespace {

using namespace orv::fx;

// Keeps parameter order, so the comparisons below check order as well as membership.
std::vector<std::string> Names(const std::vector<std::shared_ptr<ffglqs::Param>>& params) {
    std::vector<std::string> names;
    for (const auto& param : params) names.push_back(param->GetName());
    return names;
}

TEST(CommonParams, RowsFollowTheEffectsChoices) {
    const std::vector<std::string> tail = {"Debris",  "Collide", "Ground",      "Material", "Edge_Smooth",
                                           "Inertia", "Scope",   "Mask_Source", "Luma_Key", "Render_Scale"};
    std::vector<std::string> full = {"Motion_Mode", "Motion", "Motion_Sens", "Motion_Decay", "Studio_3D"};
    full.insert(full.end(), tail.begin(), tail.end());
    // The first flag adds the four motion rows and the second adds Studio_3D after them. The ten
    // tail rows always end the list, so {false, true} gives 11 names starting with Studio_3D.
    EXPECT_EQ(Names(MakeCommonParams({true, true, MaskDefault::PersonAlpha})), full);

    std::vector<std::string> no3D = {"Motion_Mode", "Motion", "Motion_Sens", "Motion_Decay"};
    no3D.insert(no3D.end(), tail.begin(), tail.end());
    EXPECT_EQ(Names(MakeCommonParams({true, false, MaskDefault::PersonAlpha})), no3D);

    std::vector<std::string> ownMotion = {"Studio_3D"};
    ownMotion.insert(ownMotion.end(), tail.begin(), tail.end());
    EXPECT_EQ(Names(MakeCommonParams({false, true, MaskDefault::PersonAlpha})), ownMotion);
}

TEST(CommonParams, MaskKindSetsScopeAndSourceDefaults) {
    struct Case {
        int kind;
        float scope;
        float source;
    };
    // Kinds 7 and -1 lie outside 0 to 2 and get the same defaults as kind 0.
    const Case cases[] = {{0, 1, 0}, {1, 1, 1}, {2, 0, 0}, {7, 1, 0}, {-1, 1, 0}};
    for (const Case& c : cases) {
        const auto params = MakeCommonParams({true, false, MaskDefaultFromKind(c.kind)});
        // Starting at -1, which no case expects, makes a missing row fail the comparison.
        float scope = -1, source = -1;
        for (const auto& p : params) {
            if (p->GetName() == "Scope") scope = p->GetDefault();
            if (p->GetName() == "Mask_Source") source = p->GetDefault();
        }
        EXPECT_EQ(scope, c.scope) << c.kind;
        EXPECT_EQ(source, c.source) << c.kind;
    }
}

TEST(CommonParams, DisplayNamesReplaceUnderscoresOnly) {
    EXPECT_EQ(DisplayNameFor("Studio_3D"), "Studio 3D");
    EXPECT_EQ(DisplayNameFor("Line_Width"), "Line Width");
    EXPECT_EQ(DisplayNameFor("Glow"), "Glow");
}

// The first parameter of a name is the one read; a name the effect lacks reads as its fallback.
TEST(FrameParams, ReadByIndexFirstOfANameWinsAndAbsentOnesFallBack) {
    std::vector<std::shared_ptr<ffglqs::Param>> params = {
        ffglqs::ParamRange::Create("Luma_Key", 0.5f, {0.0f, 1.0f}),
        ffglqs::ParamRange::Create("Delay", 0.01f, {0.0f, 2.0f}),
    };
    // With both flags false only the ten tail rows are added, so a second Luma_Key follows the
    // effect's own at index 0.
    for (auto& common : MakeCommonParams({false, false, MaskDefault::FullFrame})) params.push_back(common);
    const FrameParamIndices indices = ResolveFrameParams(params);
    // Set before the snapshot is taken: FrameParams reads the snapshot, so a later SetValue would
    // not show.
    params[0]->SetValue(0.25f);
    std::vector<float> snapshot;
    for (const auto& param : params) snapshot.push_back(param->GetValue());

    const FrameParams values(indices, snapshot);
    EXPECT_FLOAT_EQ(values.Value(FrameParam::LumaKey), 0.25f) << "the effect's own, ahead of the common one";
    EXPECT_TRUE(values.Has(FrameParam::Delay));
    EXPECT_FLOAT_EQ(values.Value(FrameParam::Delay), 0.01f);
    EXPECT_FLOAT_EQ(values.Value(FrameParam::Scope), 0.0f) << "the full-frame default";
    EXPECT_FALSE(values.Has(FrameParam::MotionSens));
    EXPECT_FLOAT_EQ(values.Value(FrameParam::MotionSens), 0.6f);
    EXPECT_FALSE(values.Has(FrameParam::Studio3D));

    // Default indices resolve nothing, so every read gives its fallback although the snapshot
    // holds values.
    const FrameParams none(FrameParamIndices(), snapshot);
    EXPECT_FALSE(none.Has(FrameParam::LumaKey));
    EXPECT_FLOAT_EQ(none.Value(FrameParam::LumaKey), 0.12f);
    EXPECT_FLOAT_EQ(none.Value(FrameParam::Scope), 1.0f) << "without a scope the person is kept";
    EXPECT_FLOAT_EQ(none.Value(FrameParam::EdgeSmooth), 0.8f);
}

// An effect that declares its own "Motion_Sens" gets neither the motion rows nor the passes.
class OwnMotionEffect : public FXBase {
public:
    OwnMotionEffect() {
        AddParam(ffglqs::ParamRange::Create("Motion_Sens", 0.3f, {0.0f, 1.0f}));
        SetupEffect("void main() { fragColor = vec4(Inertia); }\n", false, 42, 2);
    }
};

TEST(FXBaseSetup, AnEffectsOwnMotionSensReplacesTheFrameworkMotionRows) {
    OwnMotionEffect effect;
    EXPECT_FALSE(effect.GetConfig().motionField);
    EXPECT_FALSE(effect.GetConfig().motionReveal);
    EXPECT_TRUE(effect.GetConfig().genericInertia);  // "Inertia" with a capital I does not count
    EXPECT_EQ(effect.GetConfig().autoDebrisMaterial, 9);
    // The effect's own Motion_Sens sits at index 0, followed by the ten tail rows and no motion or
    // Studio_3D rows, so Debris is at index 1.
    ASSERT_EQ(effect.GetNumParams(), 11u);
    EXPECT_EQ(effect.GetParam(1)->GetName(), "Debris");
    EXPECT_FLOAT_EQ(effect.FindParam("Motion_Sens")->GetDefault(), 0.3f);
    EXPECT_FLOAT_EQ(effect.FindParam("Scope")->GetDefault(), 0.0f);
    // Lookups take the internal name, so the display form with a space finds nothing.
    EXPECT_EQ(effect.FindParam("Motion Sens"), nullptr);
    EXPECT_EQ(effect.FindOptionParam("Motion_Sens"), nullptr);
    EXPECT_NE(effect.FindOptionParam("Material"), nullptr);
    EXPECT_EQ(effect.FindTextParam("Material"), nullptr);
}

TEST(FXBaseSetup, FlowGetsMotion3DAndNoGenericInertia) {
    Flow flow;
    const orv::fx::EffectConfig& config = flow.GetConfig();
    EXPECT_TRUE(config.motionField);
    EXPECT_TRUE(config.motionReveal);
    EXPECT_TRUE(config.make3D);
    EXPECT_FALSE(config.genericInertia);
    EXPECT_EQ(config.autoDebrisMaterial, 7);
    EXPECT_TRUE(flow.GetPreParts().empty());
    EXPECT_TRUE(flow.GetStateParts().empty());
    const std::vector<ShaderPart>& code = flow.GetFragmentCode();
    ASSERT_EQ(code.size(), 5u);
    // rfind from position 0 can only match at the start, so this checks that the first part begins
    // with these defines.
    EXPECT_EQ(code[0].text.rfind(
                  "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1\n", 0),
              0u);
    EXPECT_EQ(code[3].name, "strands_frag.glsl");
    const std::string text = flow.BuildMainFragmentText();
    // Each part is preceded by a #line whose source number k gives a line base of k times 100000
    // plus 1. The header is 1, param_uniforms is 2, and strands_frag.glsl (code[3]) is 6.
    EXPECT_EQ(text.rfind("#version 410 core\n#line 100001 1 // ffgl_header.glsl\n", 0), 0u);
    EXPECT_NE(text.find("\n#line 200001 2 // param_uniforms\n"), std::string::npos);
    EXPECT_NE(text.find("\n#line 600001 6 // strands_frag.glsl // renamed fxMainOrv=main"),
              std::string::npos);
}

}  // namespace
