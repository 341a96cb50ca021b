// One frame through the plug-in, shared by render and play.
#include "FrameStep.h"

#include "Backdrop.h"
#include "Progress.h"
#include "System.h"

namespace ffhost {
namespace {

// Set to "1" for the host-time clock and removed for the wall clock. The plug-in reads it only
// when its first frame runs.
constexpr const char* kDemoClockVariable = "FX_DEMO_CLOCK";

}  // namespace

// Every picture starts blank at the frame size. A source therefore hands the plug-in blank inputs,
// and alreadyRead is reused only when its buffer matches this size.
FrameStep::FrameStep(FrameSize size)
    : picture_(host::Picture::Blank(size.width, size.height)),
      secondPicture_(host::Picture::Blank(size.width, size.height)),
      result_(host::Picture::Blank(size.width, size.height)) {}

bool FrameStep::ReadInputs(InputSource& input, InputSource* secondInput, const host::PluginInstance& instance,
                           int frame, double hostTime, const host::Picture* alreadyRead, std::string* error) {
    // A source reads nothing, and picture_ keeps whatever it held: blank, or an earlier frame.
    if (instance.InputCount() == 0) return true;
    // A picture read earlier is copied only when its buffer has the frame's size; otherwise the
    // frame is read again from the input.
    if (alreadyRead && alreadyRead->rgba.size() == picture_.rgba.size()) {
        picture_.rgba.assign(alreadyRead->rgba.begin(), alreadyRead->rgba.end());
    } else if (!input.Read(frame, hostTime, &picture_, error)) {
        return false;
    }
    // The second input is read only after the first succeeded. Its own failure message stays in
    // error.
    return secondInput == nullptr || secondInput->Read(frame, hostTime, &secondPicture_, error);
}

FrameOutcome FrameStep::Draw(InputSource& input, InputSource* secondInput, host::PluginInstance& instance,
                             int frame, const host::FrameTiming& timing, std::string* error,
                             const host::Picture* alreadyRead) {
    // Clearing first lets an empty error after a failed read mean the input ran out, not that it
    // failed.
    error->clear();
    const double start = SteadySeconds();
    if (!ReadInputs(input, secondInput, instance, frame, timing.hostTime, alreadyRead, error)) {
        return error->empty() ? FrameOutcome::InputEnded : FrameOutcome::Failed;
    }
    const double read = SteadySeconds();
    stages_.input += read - start;
    const host::Picture* pictures[2] = {&picture_, &secondPicture_};
    // Both pictures are always passed. Without a second input, only the first counts, and
    // secondPicture_ stays blank.
    const std::size_t inputs = secondInput != nullptr ? 2 : 1;
    // The plug-in's stage lasts until its frame is drawn, not only until its call returns.
    const bool drawn =
        instance.ProcessFrames(pictures, inputs, timing, error) && instance.FinishDrawing(error);
    const double processed = SteadySeconds();
    stages_.plugin += processed - read;
    // ReadOutput runs only after a successful draw. Every failure from here on, whether drawing or
    // reading back, is prefixed with the frame number.
    if (!drawn || !instance.ReadOutput(&result_, error)) {
        *error = "frame " + std::to_string(frame) + ": " + *error;
        return FrameOutcome::Failed;
    }
    // Read-back time is added only for frames that succeed; input and plug-in times are added even
    // when a later stage fails.
    stages_.readBack += SteadySeconds() - processed;
    return FrameOutcome::Drawn;
}

// Composites the last input picture under the result, in place.
void FrameStep::LayerOverInput() { CompositeUnder(picture_, &result_); }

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
    // Adds to the message Create left, and returns the null instance unchanged.
    if (!instance) *error += " (the plug-in could not start; its compile messages, if any, are above)";
    return instance;
}

}  // namespace ffhost
