// The program texts exactly as the plug-in hands them to the driver — Flow's main program, and the
// main, pre and state programs of an effect that switches every optional program on — validated
// offline at GLSL 4.10 core, so no later language feature creeps in unnoticed.
#include <gtest/gtest.h>

#include <string>

#include "FXBase.h"
#include "Flow.h"
#include "OfflineValidator.h"
#include "ffglqs/Effect.h"
#include "ffglqs/Param.h"
#include "ffglqs/Plugin.h"

namespace {

// Mentions neither body velocity nor inertia, so it gets the generic inertial displacement.
constexpr const char* kMemoryEffectSource = R"(
vec4 fxPre(vec2 uv)
{
    return vec4(srcRGB(uv) * fbm2(uv * 6.0 + time * 0.1), 1.0);
}

vec4 fxState(vec2 uv)
{
    return mix(preCell(uv), stateCell(uv), pow(0.9, 60.0 * stateDt) * Amount);
}

void main()
{
    vec2 uv = i_uv / maxUV;
    vec4 trail = stateAt(uv) + preAt(uv) * 0.25;
    fragColor = safePM(outPM(normalize(trail.rgb + 1e-3), maskAt(uv) * trail.a));
}
)";

class MemoryEffect : public FXBase {
public:
    MemoryEffect() {
        AddParam(ffglqs::ParamRange::Create("Amount", 0.5f, {0.0f, 1.0f}));
        EnablePre();
        EnableState();
        SetupEffect(kMemoryEffectSource, true, 0, 0);
    }
};

void ExpectValid410(const std::string& text, const std::string& fileName, const char* stage) {
    SCOPED_TRACE(fileName);
    // The validator honours the text's own version line, so that line must say 4.10 core.
    EXPECT_EQ(text.rfind("#version 410 core\n", 0), 0u) << text.substr(0, text.find('\n'));
    const orvtest::Validation result = orvtest::ValidateOffline(text, fileName, stage);
    EXPECT_TRUE(result.valid) << result.log;
}

TEST(ProgramTexts, FlowMainProgramValidatesAt410Core) {
    const Flow flow;
    ExpectValid410(flow.BuildMainFragmentText(), "flow_main.frag", "frag");
}

TEST(ProgramTexts, EffectVertexProgramValidatesAt410Core) {
    ExpectValid410(ffglqs::kEffectVertexShader, "effect.vert", "vert");
}

TEST(ProgramTexts, MainPreAndStateOfAnEffectWithEveryProgramValidateAt410Core) {
    const MemoryEffect effect;
    // The texts below only stand for every optional block when the effect really switched them on.
    ASSERT_TRUE(effect.GetConfig().pre);
    ASSERT_TRUE(effect.GetConfig().state);
    ASSERT_TRUE(effect.GetConfig().genericInertia);
    ASSERT_TRUE(effect.GetConfig().make3D);
    ASSERT_TRUE(effect.GetConfig().motionReveal);
    ExpectValid410(effect.BuildMainFragmentText(), "memory_main.frag", "frag");
    ExpectValid410(effect.BuildFragmentText(effect.GetPreParts()), "memory_pre.frag", "frag");
    ExpectValid410(effect.BuildFragmentText(effect.GetStateParts()), "memory_state.frag", "frag");
}

}  // namespace
