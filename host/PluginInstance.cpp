/*
 * Drives one plug-in instance through plugMain with its handle. Create builds the object, then
 * Instantiate makes the output framebuffer and obtains the handle that every later call needs.
 * Frames enter through ProcessFrame, ProcessFrames or ProcessTexture, and all of them end in
 * ProcessTextures, which sends timing, clears the output and calls ProcessOpenGL. Codes that draw
 * go through CallWithHostFramebuffer, and Release clears the handle, after which the other entry
 * points fail.
 */
#include "PluginInstance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CallInFlight.h"
#include "FFGLValues.h"
#include "Failure.h"
#include "ScopedGL.h"

namespace host {
namespace {

// An upper bound on the event count the plug-in reports, checked before the host sizes a buffer
// from it.
constexpr FFUInt32 kMaxEvents = 4096;

std::string ParameterText(const ParameterDescription& parameter) {
    return "parameter " + std::to_string(parameter.index) + " '" + parameter.internalName + "'";
}

}  // namespace

std::unique_ptr<PluginInstance> PluginInstance::Create(std::shared_ptr<LoadedPlugin> plugin,
                                                       GLContext* context, const InstanceSettings& settings,
                                                       std::string* error) {
    // A null plug-in or context ends here with no object made; the message names the missing
    // plug-in first when both are absent.
    if (!plugin || !context) {
        Fail(error, plugin ? "no GL context to instantiate the plug-in in" : "no plug-in to instantiate");
        return nullptr;
    }
    auto instance = std::make_unique<PluginInstance>(std::move(plugin), context, settings);
    if (!instance->Instantiate(error)) return nullptr;
    return instance;
}

PluginInstance::PluginInstance(std::shared_ptr<LoadedPlugin> plugin, GLContext* context,
                               const InstanceSettings& settings)
    : plugin_(std::move(plugin)),
      context_(context),
      settings_(settings),
      parameters_(plugin_->Parameters()),
      inputCount_(plugin_->Info().InputCount()) {}

PluginInstance::~PluginInstance() = default;

FFMixed PluginInstance::Call(FFUInt32 code, FFMixed input) const {
    return plugin_->Call(code, input, handle_);
}

bool PluginInstance::MakeCurrent(std::string* error) {
    if (context_->MakeCurrent()) return true;
    return Fail(error, "cannot make the instance's GL context current");
}

// The output framebuffer and viewport are set before plugMain. With contract checking on, GL state
// is captured right before the call and compared right after, so any difference is recorded under
// callName.
FFMixed PluginInstance::CallWithHostFramebuffer(FFUInt32 code, FFMixed input, std::string_view callName) {
    ScopedFramebuffer framebuffer(output_.framebuffer);
    ScopedViewport viewport(0, 0, static_cast<GLsizei>(output_.width), static_cast<GLsizei>(output_.height));
    if (settings_.checkGLContract) contract_.CaptureBefore();
    const FFMixed result = plugin_->Call(code, input, handle_);
    if (settings_.checkGLContract) contract_.CheckAfter(callName, &violations_);
    return result;
}

bool PluginInstance::Instantiate(std::string* error) {
    if (!MakeCurrent(error)) return false;
    // The output target is made before InstantiateGL, because that call runs with the output
    // framebuffer bound and its size as the viewport.
    if (!CreateOutputTarget(settings_.width, settings_.height, &output_, error, settings_.floatOutput))
        return false;
    const FFGLViewportStruct viewport{0, 0, output_.width, output_.height};
    if (settings_.beforeInstantiate) settings_.beforeInstantiate();
    const FFMixed result = CallWithHostFramebuffer(ff::InstantiateGL, MixedPointer(&viewport),
                                                   FunctionCodeName(ff::InstantiateGL));
    if (settings_.afterInstantiate) settings_.afterInstantiate();
    // The plug-in's answer is a pointer used as the instance handle; a null one means
    // instantiation failed.
    handle_ = const_cast<void*>(PointerOf(result));
    if (!handle_) {
        // Create returns no object on this path, so the output target made above is freed here
        // rather than by Release.
        ReleaseOutputTarget(&output_);
        return Fail(error,
                    "plug-in '" + plugin_->Path() + "': " + FunctionCodeName(ff::InstantiateGL) + " failed");
    }
    const SetHostinfoStruct hostInfo{settings_.hostName.c_str(), settings_.hostVersion.c_str()};
    Call(ff::SetHostInfo, MixedPointer(&hostInfo));
    for (ParameterDescription& parameter : parameters_) {
        // Display names are asked for per instance, with the handle. An empty answer keeps the
        // name from the plug-in's description.
        std::string displayName = plugin_->QueryDisplayName(parameter.index, handle_);
        if (!displayName.empty()) parameter.displayName = std::move(displayName);
    }
    return true;
}

bool PluginInstance::Release(std::string* error) {
    // Once released, the instance needs its context no more, which may be gone by now.
    const bool inputsReleased = std::all_of(std::begin(inputs_), std::end(inputs_),
                                            [](const InputTexture& t) { return t.texture == 0; });
    // When there is nothing to free (never instantiated or already released), this returns true
    // before MakeCurrent, so a second Release does not need the context.
    if (!handle_ && inputsReleased && output_.framebuffer == 0) return true;
    bool released = true;
    if (!MakeCurrent(error)) return false;
    if (handle_) {
        const FFMixed result =
            CallWithHostFramebuffer(ff::DeinstantiateGL, MixedUInt(0), FunctionCodeName(ff::DeinstantiateGL));
        // The handle is cleared even when DeinstantiateGL fails. A later Release therefore does
        // not send it again, and other calls see the instance as released.
        handle_ = nullptr;
        if (!Succeeded(result))
            released = Fail(error, std::string(FunctionCodeName(ff::DeinstantiateGL)) + " failed");
    }
    // Textures and output are freed whatever DeinstantiateGL answered; the result only reports how
    // the plug-in's release went.
    for (InputTexture& input : inputs_) ReleaseInputTexture(&input);
    ReleaseOutputTarget(&output_);
    return released;
}

bool PluginInstance::CheckParameterIndex(FFUInt32 index, std::string* error) const {
    if (!handle_) return Fail(error, "the instance is released");
    if (index < parameters_.size()) return true;
    return Fail(error, "parameter index " + std::to_string(index) + " is out of range (the plug-in has " +
                           std::to_string(parameters_.size()) + " parameters)");
}

bool PluginInstance::SetParameter(FFUInt32 index, float value, std::string* error) {
    if (!CheckParameterIndex(index, error)) return false;
    const ParameterDescription& parameter = parameters_[index];
    if (parameter.IsText()) return Fail(error, ParameterText(parameter) + " takes text, not a number");
    if (!std::isfinite(value)) {
        return Fail(error,
                    ParameterText(parameter) + ": " + std::to_string(value) + " is not a finite value");
    }
    SetParameterStruct change{index, MixedFloat(value)};
    if (Succeeded(Call(ff::SetParameter, MixedPointer(&change)))) return true;
    return Fail(error, ParameterText(parameter) + ": " + FunctionCodeName(ff::SetParameter) + " failed");
}

bool PluginInstance::SetParameter(std::string_view internalName, float value, std::string* error) {
    for (const ParameterDescription& parameter : parameters_) {
        // The lookup is linear and takes the first parameter with that internal name; the numeric
        // overload then repeats the index and type checks.
        if (parameter.internalName == internalName) return SetParameter(parameter.index, value, error);
    }
    return Fail(error, "the plug-in has no parameter named '" + std::string(internalName) + "'");
}

bool PluginInstance::SetParameterText(FFUInt32 index, const std::string& text, std::string* error) {
    if (!CheckParameterIndex(index, error)) return false;
    const ParameterDescription& parameter = parameters_[index];
    if (!parameter.IsText()) return Fail(error, ParameterText(parameter) + " takes a number, not text");
    // The plug-in receives a pointer into `text`, which stays valid only for the length of this
    // call.
    SetParameterStruct change{index, MixedPointer(text.c_str())};
    if (Succeeded(Call(ff::SetParameter, MixedPointer(&change)))) return true;
    return Fail(error, ParameterText(parameter) + ": " + FunctionCodeName(ff::SetParameter) + " failed");
}

bool PluginInstance::GetParameter(FFUInt32 index, float* value, std::string* error) const {
    if (!value) return Fail(error, "no place for the parameter value");
    if (!CheckParameterIndex(index, error)) return false;
    if (parameters_[index].IsText()) return Fail(error, ParameterText(parameters_[index]) + " holds text");
    *value = FloatOf(Call(ff::GetParameter, MixedUInt(index)));
    return true;
}

bool PluginInstance::GetParameterText(FFUInt32 index, std::string* text, std::string* error) const {
    if (!text) return Fail(error, "no place for the parameter text");
    if (!CheckParameterIndex(index, error)) return false;
    if (!parameters_[index].IsText())
        return Fail(error, ParameterText(parameters_[index]) + " holds a number");
    *text = TextFromPlugin(PointerOf(Call(ff::GetParameter, MixedUInt(index))));
    return true;
}

bool PluginInstance::CollectParameterEvents(std::vector<ParamEventStruct>* events, std::string* error) {
    if (!events) return Fail(error, "no place for the parameter events");
    if (!handle_) return Fail(error, "the instance is released");
    const auto failed = [error] {
        return Fail(error, std::string(FunctionCodeName(ff::GetParameterEvents)) + " failed");
    };
    // The first call, with no buffer, asks only for the count; the second passes a buffer of that
    // size to fill.
    GetParamEventsStruct query{0, nullptr};
    if (!Succeeded(Call(ff::GetParameterEvents, MixedPointer(&query)))) return failed();
    // For example, a reported count of 5000 exceeds kMaxEvents (4096) and fails before any buffer
    // is made.
    if (query.numEvents > kMaxEvents) {
        return Fail(error,
                    "the plug-in reports " + std::to_string(query.numEvents) + " pending parameter events");
    }
    events->resize(query.numEvents);
    if (events->empty()) return true;
    query.events = events->data();
    if (!Succeeded(Call(ff::GetParameterEvents, MixedPointer(&query)))) return failed();
    // The second call may report fewer events than the first, so the vector is cut to the smaller
    // count and never grown.
    events->resize(std::min<std::size_t>(query.numEvents, events->size()));
    for (const ParamEventStruct& event : *events) {
        // Only events flagged as display-name changes, with an index inside the known parameters,
        // refresh a name; the rest are returned untouched.
        if ((event.eventFlags & ff::EventDisplayName) == 0 || event.ParameterNumber >= parameters_.size())
            continue;
        std::string displayName = plugin_->QueryDisplayName(event.ParameterNumber, handle_);
        if (!displayName.empty()) parameters_[event.ParameterNumber].displayName = std::move(displayName);
    }
    return true;
}

bool PluginInstance::Resize(std::uint32_t width, std::uint32_t height, std::string* error) {
    if (!handle_) return Fail(error, "the instance is released");
    if (!MakeCurrent(error)) return false;
    if (width != output_.width || height != output_.height) {
        OutputTarget resized;
        // The new target is made before the old one is released, so a failed creation leaves the
        // current output intact.
        if (!CreateOutputTarget(width, height, &resized, error, settings_.floatOutput)) return false;
        ReleaseOutputTarget(&output_);
        output_ = resized;
    }
    const FFGLViewportStruct viewport{0, 0, width, height};
    if (Succeeded(Call(ff::Resize, MixedPointer(&viewport)))) return true;
    return Fail(error, std::string(FunctionCodeName(ff::Resize)) + " failed");
}

bool PluginInstance::ProcessFrame(const Picture& input, const FrameTiming& timing, std::string* error) {
    // The single picture becomes a one-element list, and ProcessFrames then reuses it for every
    // input slot.
    const Picture* pictures[1] = {&input};
    return ProcessFrames(pictures, 1, timing, error);
}

bool PluginInstance::UploadInput(std::uint32_t slot, const Picture& picture, std::string* error) {
    InputTexture& texture = inputs_[slot];
    // A texture is reused only when it exists and matches the picture's size; in that case only
    // its pixels are replaced.
    const bool sameSize =
        texture.texture != 0 && picture.width == texture.width && picture.height == texture.height;
    if (sameSize) return UpdateInputTexture(texture, picture, error);
    InputTexture replacement;
    // The replacement is created first and the old texture released only on success, so a failure
    // keeps the slot's previous texture.
    if (!CreateInputTexture(picture, 0, 0, &replacement, error)) return false;
    ReleaseInputTexture(&texture);
    texture = replacement;
    return true;
}

bool PluginInstance::ProcessFrames(const Picture* const* pictures, std::size_t count,
                                   const FrameTiming& timing, std::string* error) {
    if (!handle_) return Fail(error, "the instance is released");
    if (!pictures || count == 0) return Fail(error, "no input picture given");
    if (!MakeCurrent(error)) return false;
    const InputTexture* textures[kMaxInputs] = {};
    for (std::uint32_t slot = 0; slot < inputCount_; ++slot) {
        // Slots past the end of `pictures` take the last one: with count 1 and two inputs, both
        // slots read pictures[0].
        const Picture* picture = pictures[std::min<std::size_t>(slot, count - 1)];
        if (!picture) return Fail(error, "input " + std::to_string(slot + 1) + " has no picture");
        // The same picture on two inputs is uploaded once.
        const Picture* previous = slot > 0 ? pictures[std::min<std::size_t>(slot - 1, count - 1)] : nullptr;
        // Only equal pointers on adjacent slots are merged. In that example, slot 1 points at slot
        // 0's texture, so nothing is uploaded twice.
        if (picture == previous) {
            textures[slot] = textures[slot - 1];
            continue;
        }
        if (!UploadInput(slot, *picture, error)) return false;
        textures[slot] = &inputs_[slot];
    }
    return ProcessTextures(textures, inputCount_, timing, error);
}

bool PluginInstance::SendFrameInfo(const FrameTiming& timing, std::string* error) {
    if (!std::isfinite(timing.hostTime) || !std::isfinite(timing.bpm) || !std::isfinite(timing.barPhase)) {
        return Fail(error, "frame timing must be finite (time " + std::to_string(timing.hostTime) +
                               " s, bpm " + std::to_string(timing.bpm) + ", bar phase " +
                               std::to_string(timing.barPhase) + ")");
    }
    // Hosts do not stop on a plug-in that ignores tempo or time, so neither answer is checked.
    const SetBeatinfoStruct beat{timing.bpm, timing.barPhase};
    Call(ff::SetBeatInfo, MixedPointer(&beat));
    // hostTime is in seconds here and is converted to the configured unit; with the default
    // milliseconds, 2.5 s becomes 2500.
    const double hostTime = HostTimeIn(settings_.hostTimeUnit, timing.hostTime);
    Call(ff::SetTime, MixedPointer(&hostTime));
    return true;
}

bool PluginInstance::ProcessTexture(const InputTexture* input, const FrameTiming& timing,
                                    std::string* error) {
    const InputTexture* textures[kMaxInputs] = {};
    // A null input puts null in every slot but sends a count of zero, so no slot is read.
    std::fill_n(textures, inputCount_, input);
    return ProcessTextures(textures, input ? inputCount_ : 0, timing, error);
}

bool PluginInstance::ProcessTextures(const InputTexture* const* inputs, std::uint32_t count,
                                     const FrameTiming& timing, std::string* error) {
    if (!handle_) return Fail(error, "the instance is released");
    for (std::uint32_t i = 0; i < count; ++i) {
        if (inputs[i]->texture == 0) return Fail(error, "the input texture is not created");
    }
    if (!MakeCurrent(error)) return false;
    // The frame number advances even when timing or drawing fails, so each attempt carries its own
    // number in contract messages.
    const std::uint64_t frame = frameCount_++;
    // The frame is marked in flight around the plug-in calls and set back to -1 once they return.
    SetFrameInFlight(static_cast<std::int64_t>(frame));
    const bool sent = SendFrameInfo(timing, error);
    if (sent && settings_.clearBeforeFrame) ClearOutputTarget(output_, 0, 0, 0, 0);

    FFGLTextureStruct descriptions[kMaxInputs] = {};
    FFGLTextureStruct* pointers[kMaxInputs] = {};
    for (std::uint32_t i = 0; i < count; ++i) {
        descriptions[i] = inputs[i]->Description();
        pointers[i] = &descriptions[i];
    }
    // Textures are passed as pointers into the local descriptions array, which is valid only for
    // this call; with no inputs, a null list is passed.
    const ProcessOpenGLStruct description{count, count ? pointers : nullptr, output_.framebuffer};
    char callName[64];
    // The call name carries the frame number for contract messages, and snprintf cuts it to 63
    // characters.
    std::snprintf(callName, sizeof callName, "%s, frame %llu", FunctionCodeName(ff::ProcessOpenGL),
                  static_cast<unsigned long long>(frame));
    const bool drawn =
        sent && Succeeded(CallWithHostFramebuffer(ff::ProcessOpenGL, MixedPointer(&description), callName));
    SetFrameInFlight(-1);
    // A timing failure returns false with SendFrameInfo's message in place; only a failed draw
    // adds the ProcessOpenGL message.
    if (!sent || drawn) return drawn;
    return Fail(error, std::string(FunctionCodeName(ff::ProcessOpenGL)) + " failed");
}

bool PluginInstance::FinishDrawing(std::string* error) {
    if (!MakeCurrent(error)) return false;
    glFinish();
    return true;
}

bool PluginInstance::ReadOutput(Picture* picture, std::string* error) {
    if (!MakeCurrent(error)) return false;
    return ReadOutputRGBA8(output_, picture, error);
}

bool PluginInstance::ReadOutputFloats(std::vector<float>* rgba, std::string* error) {
    if (!MakeCurrent(error)) return false;
    return host::ReadOutputFloats(output_, rgba, error);
}

}  // namespace host
