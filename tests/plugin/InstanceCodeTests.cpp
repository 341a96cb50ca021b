// Instance function codes of the built library, with the GL state contract checked around
// instantiate, every frame and de-instantiate.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "FlowFixture.h"

namespace {

using namespace orv::test;

TEST_F(FlowInstanceTest, DisplayNamesReachTheHostWithinItsBuffer) {
    auto instance = MakeInstance();
    ASSERT_NE(instance, nullptr);
    const auto& params = instance->Parameters();
    // 24 parameters, indices 0 to 23.
    ASSERT_EQ(params.size(), 24u);
    EXPECT_EQ(params[2].displayName, "Line Width");
    EXPECT_EQ(params[13].displayName, "Studio 3D");
    EXPECT_EQ(params[21].displayName, "Mask Source");
    for (const auto& p : params) {
        std::string expected = p.internalName;
        // Each display name must be the internal name with underscores turned into spaces.
        for (char& c : expected) c = c == '_' ? ' ' : c;
        EXPECT_EQ(p.displayName, expected);
    }

    // A host that offers 4 bytes gets at most 4, and nothing past them.
    char buffer[8];
    // The '#' fill shows exactly which bytes the library wrote.
    std::memset(buffer, '#', sizeof(buffer));
    // Asks for parameter 2's display name with a 4-byte limit inside the 8-byte buffer.
    GetStringStruct query{2, {buffer, 4}};
    EXPECT_EQ(instance->Call(ff::GetParameterDisplayName, MixedPointer(&query)).UIntValue, FF_SUCCESS);
    // The first four bytes hold the cut name with no terminator within the limit, and the rest is
    // untouched.
    EXPECT_EQ(std::string(buffer, 8), "Line####");
    GetStringStruct noBuffer{2, {nullptr, 4}};
    // A null buffer fails instead of being written.
    EXPECT_EQ(instance->Call(ff::GetParameterDisplayName, MixedPointer(&noBuffer)).UIntValue, FF_FAIL);
    GetStringStruct outOfRange{24, {buffer, 4}};
    // Index 24 is one past the last parameter.
    EXPECT_EQ(instance->Call(ff::GetParameterDisplayName, MixedPointer(&outOfRange)).UIntValue, FF_FAIL);
    Release(instance);
}

TEST_F(FlowInstanceTest, ParameterValuesDisplayTextAndInstanceQueries) {
    auto instance = MakeInstance();
    ASSERT_NE(instance, nullptr);
    std::string error;
    ASSERT_TRUE(instance->SetParameter("Debris", 0.35f, &error)) << error;
    // Index 14 is read after Debris is set, and its text must be that value printed with six
    // decimals.
    const char* display =
        static_cast<const char*>(instance->Call(ff::GetParameterDisplay, MixedUInt(14)).PointerValue);
    ASSERT_NE(display, nullptr);
    EXPECT_STREQ(display, "0.350000");
    EXPECT_EQ(instance->Call(ff::GetParameterDisplay, MixedUInt(99)).UIntValue, FF_FAIL);

    float value = 0;
    ASSERT_TRUE(instance->GetParameter(1, &value, &error)) << error;
    // Index 1 holds 34 before any write; the next lines show index 1 is Density.
    EXPECT_FLOAT_EQ(value, 34.0f);  // defaults applied at instantiation
    ASSERT_TRUE(instance->SetParameter("Density", 80.0f, &error)) << error;
    EXPECT_FLOAT_EQ(FloatOf(instance->Call(ff::GetParameter, MixedUInt(1))), 80.0f);

    SetParameterStruct nan{1, MixedFloat(std::nanf(""))};
    // NaN is refused, and the read below shows it was not stored.
    EXPECT_EQ(instance->Call(ff::SetParameter, MixedPointer(&nan)).UIntValue, FF_FAIL);
    SetParameterStruct outOfRange{24, MixedFloat(1.0f)};
    EXPECT_EQ(instance->Call(ff::SetParameter, MixedPointer(&outOfRange)).UIntValue, FF_FAIL);
    // Still 80 after both failed writes.
    EXPECT_FLOAT_EQ(FloatOf(instance->Call(ff::GetParameter, MixedUInt(1))), 80.0f);

    // Input 0 reports status 1; input 1 fails.
    EXPECT_EQ(instance->Call(ff::GetInputStatus, MixedUInt(0)).UIntValue, 1u);
    EXPECT_EQ(instance->Call(ff::GetInputStatus, MixedUInt(1)).UIntValue, FF_FAIL);
    // The top-left texture orientation capability is declined.
    EXPECT_EQ(instance->Call(ff::EnablePluginCap, MixedUInt(ff::CapTopLeftTextureOrientation)).UIntValue,
              FF_FAIL);
    double infinite = INFINITY;
    // SetTime refuses an infinite time and a null pointer; Resize refuses null.
    EXPECT_EQ(instance->Call(ff::SetTime, MixedPointer(&infinite)).UIntValue, FF_FAIL);
    EXPECT_EQ(instance->Call(ff::SetTime, MixedPointer(nullptr)).UIntValue, FF_FAIL);
    EXPECT_EQ(instance->Call(ff::Resize, MixedPointer(nullptr)).UIntValue, FF_FAIL);

    GetParamEventsStruct events{0, nullptr};
    // Succeeds and reports zero events.
    EXPECT_EQ(instance->Call(ff::GetParameterEvents, MixedPointer(&events)).UIntValue, FF_SUCCESS);
    EXPECT_EQ(events.numEvents, 0u);
    Release(instance);
}

// A host that asks two instances in turn (or from two threads) keeps each one's text intact.
TEST_F(FlowInstanceTest, DisplayTextBelongsToItsInstance) {
    auto first = MakeInstance();
    auto second = MakeInstance();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::string error;
    ASSERT_TRUE(first->SetParameter("Debris", 0.25f, &error)) << error;
    ASSERT_TRUE(second->SetParameter("Debris", 0.75f, &error)) << error;
    const auto display = [](host::PluginInstance& instance) {
        return static_cast<const char*>(instance.Call(ff::GetParameterDisplay, MixedUInt(14)).PointerValue);
    };
    // Both texts are fetched before either is checked, so the second query must not overwrite the
    // first instance's text.
    const char* firstText = display(*first);
    const char* secondText = display(*second);
    ASSERT_NE(firstText, nullptr);
    ASSERT_NE(secondText, nullptr);
    EXPECT_STREQ(firstText, "0.250000");
    EXPECT_STREQ(secondText, "0.750000");
    Release(second);
    Release(first);
}

TEST_F(FlowInstanceTest, MissingInputFailsTheFrameAndLeavesTheHostFramebufferUntouched) {
    // clearBeforeFrame false leaves the last drawn output in place, so an unchanged read shows the
    // failed frame drew nothing.
    auto instance = MakeInstance(320, 180, false);
    ASSERT_NE(instance, nullptr);
    const host::Picture figure = KeyedFigure(320, 180);
    const host::Picture drawn = Render(*instance, figure, 3);
    std::string error;
    host::FrameTiming timing;
    timing.hostTime = 1.0;
    EXPECT_FALSE(instance->ProcessTexture(nullptr, timing, &error));
    host::Picture after;
    ASSERT_TRUE(instance->ReadOutput(&after, &error)) << error;
    EXPECT_EQ(after.rgba, drawn.rgba);
    Release(instance);
}

// A name that is no live 2D texture must not reach a bind: the frame fails, draws nothing and
// leaves no GL error in the host's context.
TEST_F(FlowInstanceTest, InputNameThatIsNoLive2DTextureFailsCleanly) {
    auto instance = MakeInstance(320, 180, false);
    ASSERT_NE(instance, nullptr);
    const host::Picture drawn = Render(*instance, KeyedFigure(320, 180), 3);

    GLuint names[3] = {};
    glGenTextures(3, names);
    // Three names that are no live 2D texture: one deleted after being bound as 2D, one made a 3D
    // texture, one generated but never bound.
    const GLuint deleted = names[0], volume = names[1], unbound = names[2];
    glBindTexture(GL_TEXTURE_2D, deleted);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_3D, volume);
    // Storage is allocated with no data.
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, 320, 180, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_3D, 0);
    glDeleteTextures(1, &deleted);
    // The setup must leave no GL error, so any error seen later comes from the frame.
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const struct {
        const char* what;
        GLuint name;
    } cases[] = {{"never generated", 0x7fff1234u},
                 {"deleted", deleted},
                 {"generated, never bound", unbound},
                 {"3D texture", volume}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host::InputTexture input{c.name, 320, 180, 320, 180};
        std::string error;
        host::FrameTiming timing;
        timing.hostTime = 1.0;
        EXPECT_FALSE(instance->ProcessTexture(&input, timing, &error));
        // The failed frame must leave no GL error in the host's context.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        host::Picture after;
        ASSERT_TRUE(instance->ReadOutput(&after, &error)) << error;
        EXPECT_EQ(after.rgba, drawn.rgba);
    }
    // Deletes the 3D and unbound names; names[0] was deleted above.
    glDeleteTextures(2, names + 1);
    Release(instance);
}

}  // namespace
