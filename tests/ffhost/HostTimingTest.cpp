// What ffhost sends the plug-in each frame, seen from inside the host fixture effect: host time
// frame ÷ fps, the tempo, the bar phase, and the clock switch set before the library loads.
#include <dlfcn.h>

#include <cstdlib>

#include "FfhostRun.h"
#include "FixtureProbe.h"
#include "RenderCommand.h"

namespace ffhost {
namespace {

class HostTiming : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        // Kept open across the render so the fixture's record of the last frame survives it.
        library_ = dlopen(FFHOST_FIXTURE_EFFECT, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        lastFrame_ = reinterpret_cast<FixtureLastFrameFunction>(dlsym(library_, "FixtureLastFrame"));
        ASSERT_NE(lastFrame_, nullptr);
    }
    void TearDown() override {
        if (library_) dlclose(library_);
        ScratchFolder::TearDown();
    }

    int Render(RenderOptions options, host::HostTimeUnit unit = host::HostTimeUnit::Milliseconds) {
        Command command;
        command.kind = CommandKind::Render;
        command.hostTimeUnit = unit;
        command.plugin = FFHOST_FIXTURE_EFFECT;
        options.output = OutputSpec{OutputKind::PngFolder, Str("out")};
        options.size = FrameSize{48, 27};
        options.quiet = true;
        options.overwrite = Overwrite::Replace;
        command.render = options;
        std::FILE* sink = std::tmpfile();
        const int code = RunRender(command, sink, sink);
        std::fclose(sink);
        return code;
    }

    void* library_ = nullptr;
    FixtureLastFrameFunction lastFrame_ = nullptr;
};

TEST_F(HostTiming, LastFrameCarriesItsTimeTempoAndBarPhase) {
    RenderOptions options;
    options.frames = 10;
    options.fps = 12.0;
    options.bpm = 90.0;
    ASSERT_EQ(Render(options, host::HostTimeUnit::Seconds), kExitSuccess);
    EXPECT_DOUBLE_EQ(lastFrame_().hostTime, 9.0 / 12.0);
    // Milliseconds unless told otherwise, as the hosts in use send it.
    ASSERT_EQ(Render(options), kExitSuccess);
    const FixtureFrameInfo frame = lastFrame_();
    EXPECT_DOUBLE_EQ(frame.hostTime, 9000.0 / 12.0);
    EXPECT_FLOAT_EQ(frame.bpm, 90.0f);
    EXPECT_FLOAT_EQ(frame.barPhase, 0.75f * 90.0f / 60.0f / 4.0f);
    EXPECT_STREQ(frame.hostName, "ffhost");
    EXPECT_EQ(frame.viewportWidth, 48u);
    EXPECT_EQ(frame.inputWidth, 48u);
}

TEST_F(HostTiming, OfflineRendersSwitchTheDemoClockOnAndRealtimeOff) {
    RenderOptions options;
    options.frames = 1;
    ASSERT_EQ(Render(options), kExitSuccess);
    EXPECT_NE(std::getenv("FX_DEMO_CLOCK"), nullptr);
    options.realtime = true;
    ASSERT_EQ(Render(options), kExitSuccess);
    EXPECT_EQ(std::getenv("FX_DEMO_CLOCK"), nullptr);
}

}  // namespace
}  // namespace ffhost
