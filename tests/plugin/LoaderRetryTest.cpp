// A host may instantiate before its GL context is current (probing plug-ins at start-up, say).
// That call fails, but it must not cost the plug-in: the GL loader is tried again by the next
// instantiate. Each test case runs in a process of its own, so the failed call here is the
// library's first attempt to load GL.
#include "GLContext.h"
#include "PluginFixture.h"
#include "PluginInstance.h"

namespace orv::test {
namespace {

TEST(GLLoader, InstantiateWithoutContextFailsAndLaterInstantiatesStillWork) {
    std::string error;
    auto context = host::GLContext::Create(&error);
    ASSERT_NE(context, nullptr) << error;
    std::shared_ptr<host::LoadedPlugin> plugin = LoadOrvPlugin();
    ASSERT_NE(plugin, nullptr);

    ASSERT_TRUE(context->ReleaseCurrent());
    const FFGLViewportStruct viewport{0, 0, 64, 36};
    EXPECT_EQ(plugin->Call(ff::InstantiateGL, MixedPointer(&viewport), nullptr).UIntValue, FF_FAIL);

    ASSERT_TRUE(context->MakeCurrent());
    host::InstanceSettings settings;
    settings.width = 64;
    settings.height = 36;
    settings.checkGLContract = true;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto instance = host::PluginInstance::Create(plugin, context.get(), settings, &error);
        ASSERT_NE(instance, nullptr) << "attempt " << attempt << ": " << error;
        host::Picture input = host::Picture::Blank(64, 36);
        EXPECT_TRUE(instance->ProcessFrame(input, host::FrameTiming{}, &error)) << error;
        EXPECT_TRUE(instance->Release(&error)) << error;
        EXPECT_TRUE(instance->ContractViolations().empty()) << instance->ContractViolations().front();
    }
}

}  // namespace
}  // namespace orv::test
