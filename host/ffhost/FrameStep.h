// One frame of a host's loop: the input's picture for a frame, drawn by the plug-in and read back.
// `render` writes each result out, `play` shows it in a window; both go through here, so the same
// frame number, time and parameters give the same picture in both.
#pragma once

#include <memory>
#include <string>

#include "Arguments.h"
#include "GLContext.h"
#include "InputSource.h"
#include "LoadedPlugin.h"
#include "Picture.h"
#include "PluginInstance.h"

namespace ffhost {

enum class FrameOutcome { Drawn, InputEnded, Failed };

// Wall seconds spent so far in each part of Draw.
struct StageSeconds {
    double input = 0.0, plugin = 0.0, readBack = 0.0;
};

class FrameStep {
public:
    explicit FrameStep(FrameSize size);

    // Reads frame `frame` of the input (or takes `alreadyRead`, that frame read before), and of a
    // mixer's second input when given, runs it through the instance and reads the result back; a
    // source reads no input at all. InputEnded leaves `error` empty; Failed says why (a plug-in
    // failure names the frame).
    FrameOutcome Draw(InputSource& input, InputSource* secondInput, host::PluginInstance& instance, int frame,
                      const host::FrameTiming& timing, std::string* error,
                      const host::Picture* alreadyRead = nullptr);

    // Puts the input picture of the last frame under its result (--background input).
    void LayerOverInput();

    // The last frame drawn: premultiplied RGBA8, rows bottom to top.
    const host::Picture& Result() const { return result_; }

    const StageSeconds& Stages() const { return stages_; }

private:
    bool ReadInputs(InputSource& input, InputSource* secondInput, const host::PluginInstance& instance,
                    int frame, double hostTime, const host::Picture* alreadyRead, std::string* error);

    host::Picture picture_;
    host::Picture secondPicture_;
    host::Picture result_;
    StageSeconds stages_;
};

// Deterministic frames follow the host's time; `realtime` lets the plug-in follow the wall clock.
// The plug-in reads the switch once, when its first frame runs: call this before loading it.
void ChooseClock(bool realtime);

// Instantiates the plug-in at the frame size in `context`, sending host time in `hostTimeUnit`.
// The plug-in's compile messages join ffhost's own on standard error; on failure the message
// says where to look for them.
std::unique_ptr<host::PluginInstance> StartInstance(std::shared_ptr<host::LoadedPlugin> plugin,
                                                    host::GLContext* context, FrameSize size,
                                                    host::HostTimeUnit hostTimeUnit, std::string* error);

}  // namespace ffhost
