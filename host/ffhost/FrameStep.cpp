// One frame through the plug-in, shared by render and play.
#include "FrameStep.h"

#include "System.h"

namespace ffhost {
namespace {

constexpr const char* kDemoClockVariable = "FX_DEMO_CLOCK";

}  // namespace

FrameStep::FrameStep(FrameSize size)
    : picture_(host::Picture::Blank(size.width, size.height)),
      result_(host::Picture::Blank(size.width, size.height)) {}

FrameOutcome FrameStep::Draw(InputSource& input, host::PluginInstance& instance, int frame,
                             const host::FrameTiming& timing, std::string* error) {
    error->clear();
    if (!input.Read(frame, timing.hostTime, &picture_, error)) {
        return error->empty() ? FrameOutcome::InputEnded : FrameOutcome::Failed;
    }
    if (!instance.ProcessFrame(picture_, timing, error) || !instance.ReadOutput(&result_, error)) {
        *error = "frame " + std::to_string(frame) + ": " + *error;
        return FrameOutcome::Failed;
    }
    return FrameOutcome::Drawn;
}

void ChooseClock(bool realtime) {
    if (realtime) {
        UnsetEnvironment(kDemoClockVariable);
    } else {
        SetEnvironment(kDemoClockVariable, "1");
    }
}

std::unique_ptr<host::PluginInstance> StartInstance(std::shared_ptr<host::LoadedPlugin> plugin,
                                                    host::GLContext* context, FrameSize size,
                                                    host::HostTimeUnit hostTimeUnit, std::string* error) {
    host::InstanceSettings settings;
    settings.width = size.width;
    settings.height = size.height;
    settings.hostTimeUnit = hostTimeUnit;
    std::unique_ptr<host::PluginInstance> instance;
    {
        // Compile messages of the plug-in join ffhost's own messages on standard error.
        const StandardOutputToError keepOutputClean;
        instance = host::PluginInstance::Create(std::move(plugin), context, settings, error);
    }
    if (!instance) *error += " (the plug-in could not start; its compile messages, if any, are above)";
    return instance;
}

}  // namespace ffhost
