// One instance of a loaded plug-in, driven the way a VJ host drives it: code 18 with its own
// framebuffer bound and the viewport set, then 39 (host info); per frame 38 (beat) and 20 (time)
// and then 17 with the framebuffer bound, the viewport set and the input textures the plug-in
// takes (code 10); 23 on resize;
// 8/9 for parameters; 46 for parameter events; 19 on release.
//
// GL calls make the instance's context current first. The instance owns its output framebuffer
// and, for ProcessFrame, an input texture; Release frees them and must be called with the
// context alive (the destructor touches no GL).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FFGLTypes.h"
#include "GLContext.h"
#include "GLStateContract.h"
#include "HostTimeUnit.h"
#include "InputTexture.h"
#include "LoadedPlugin.h"
#include "OutputTarget.h"
#include "Picture.h"

namespace host {

struct InstanceSettings {
    std::uint32_t width = 640;  // viewport and output framebuffer size
    std::uint32_t height = 360;
    // Compare the GL state after 17, 18 and 19 with what the FFGL contract allows and record
    // every difference in ContractViolations().
    bool checkGLContract = false;
    // Clear the output to transparent black before each frame, as hosts do for a fresh layer.
    bool clearBeforeFrame = true;
    // An RGBA32F output framebuffer, so that NaN and values outside 0..1 can be read back.
    bool floatOutput = false;
    // How code 20 counts FrameTiming::hostTime: milliseconds by default, as hosts send it.
    HostTimeUnit hostTimeUnit = HostTimeUnit::Milliseconds;
    std::string hostName = "ffhost";
    std::string hostVersion = "1.0";
    // Called right before and right after the plug-in's InstantiateGL call, so that a caller can
    // time the plug-in's part of instantiation apart from the host's (its output framebuffer).
    std::function<void()> beforeInstantiate;
    std::function<void()> afterInstantiate;
};

struct FrameTiming {
    double hostTime = 0;  // seconds; sent in InstanceSettings::hostTimeUnit
    float bpm = 120;
    float barPhase = 0;  // 0..1
};

class PluginInstance {
public:
    // Instantiates the plug-in in `context` (which must outlive the instance). On failure
    // returns null and, when `error` is not null, says why.
    static std::unique_ptr<PluginInstance> Create(std::shared_ptr<LoadedPlugin> plugin, GLContext* context,
                                                  const InstanceSettings& settings, std::string* error);

    PluginInstance(std::shared_ptr<LoadedPlugin> plugin, GLContext* context,
                   const InstanceSettings& settings);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    // Sends 19 and releases the host's textures. Safe to call twice; false when 19 failed.
    bool Release(std::string* error);

    FFInstanceID Handle() const { return handle_; }
    const LoadedPlugin& Owner() const { return *plugin_; }
    // The plug-in's parameters with the display names this instance answers (code 51).
    const std::vector<ParameterDescription>& Parameters() const { return parameters_; }

    bool SetParameter(FFUInt32 index, float value, std::string* error);
    bool SetParameter(std::string_view internalName, float value, std::string* error);
    bool SetParameterText(FFUInt32 index, const std::string& text, std::string* error);
    bool GetParameter(FFUInt32 index, float* value, std::string* error) const;
    bool GetParameterText(FFUInt32 index, std::string* text, std::string* error) const;

    // Collects pending parameter events (code 46, asking the count first) into `events`;
    // refreshes the display names of parameters whose event says theirs changed.
    bool CollectParameterEvents(std::vector<ParamEventStruct>* events, std::string* error);

    // Resizes the viewport and output framebuffer and sends 23.
    bool Resize(std::uint32_t width, std::uint32_t height, std::string* error);

    // How many input textures each frame sends: none to a source, two to a mixer (code 10's
    // counts decide within those).
    std::uint32_t InputCount() const { return inputCount_; }

    // Uploads the picture as the input texture (re-made only when its size changes) and
    // processes one frame with it on every input the plug-in takes.
    bool ProcessFrame(const Picture& input, const FrameTiming& timing, std::string* error);
    // The same with a picture per input: input i gets `pictures[i]`, inputs beyond `count` the
    // last one. A source gets none.
    bool ProcessFrames(const Picture* const* pictures, std::size_t count, const FrameTiming& timing,
                       std::string* error);
    // Processes one frame with a texture the caller made on every input the plug-in takes; null
    // sends no input texture.
    bool ProcessTexture(const InputTexture* input, const FrameTiming& timing, std::string* error);

    const OutputTarget& Output() const { return output_; }
    // Waits until the driver has drawn everything the plug-in asked for, so that what comes after
    // (a read-back) is timed on its own; a software driver draws on its own threads meanwhile.
    bool FinishDrawing(std::string* error);
    bool ReadOutput(Picture* picture, std::string* error);
    bool ReadOutputFloats(std::vector<float>* rgba, std::string* error);

    // Every contract violation seen since creation (or the last clear), each line naming the call.
    const std::vector<std::string>& ContractViolations() const { return violations_; }
    void ClearContractViolations() { violations_.clear(); }

    // plugMain with this instance's handle, for callers that need exact codes.
    FFMixed Call(FFUInt32 code, FFMixed input) const;

private:
    bool Instantiate(std::string* error);
    bool CheckParameterIndex(FFUInt32 index, std::string* error) const;
    bool MakeCurrent(std::string* error);
    // Sends a GL code with the output framebuffer bound and the viewport set, checking the
    // contract around it when asked to.
    FFMixed CallWithHostFramebuffer(FFUInt32 code, FFMixed input, std::string_view callName);
    bool SendFrameInfo(const FrameTiming& timing, std::string* error);
    bool UploadInput(std::uint32_t slot, const Picture& picture, std::string* error);
    bool ProcessTextures(const InputTexture* const* inputs, std::uint32_t count, const FrameTiming& timing,
                         std::string* error);

    std::shared_ptr<LoadedPlugin> plugin_;
    GLContext* context_;
    InstanceSettings settings_;
    FFInstanceID handle_ = nullptr;
    std::vector<ParameterDescription> parameters_;
    OutputTarget output_;
    std::uint32_t inputCount_;
    InputTexture inputs_[kMaxInputs];
    GLContractCheck contract_;
    std::vector<std::string> violations_;
    std::uint64_t frameCount_ = 0;
};

}  // namespace host
