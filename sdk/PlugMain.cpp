#include "PlugMain.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "FFGLPluginInfo.h"
#include "GLLoader.h"
#include "ffglex/ScopedDrawState.h"
#include "ffglqs/Param.h"

namespace ff {
namespace {

// An instance as the dispatch holds it. Hosts send parameter calls from their UI thread while
// their render thread draws, so only the calls that touch GL or the host state a frame reads take
// `calls` (one of them at a time per instance); parameter calls never wait for a frame. Every call
// in progress holds a reference, so code 19 on another thread cannot free the object under it:
// the last reference deletes it, and `released` makes the calls still waiting fail.
struct LiveInstance {
    explicit LiveInstance(std::unique_ptr<CFFGLPlugin> created) : plugin(std::move(created)) {}
    std::unique_ptr<CFFGLPlugin> plugin;
    std::mutex calls;
    bool released = false;  // guarded by `calls`
};

// Instances a host has not de-instantiated when it unloads the library hold GL names that only
// code 19, in the host's context, may release: they are left as they are, never deleted here.
struct LiveInstances {
    std::unordered_map<FFInstanceID, std::shared_ptr<LiveInstance>> byHandle;
    ~LiveInstances() {
        for (auto& entry : byHandle) static_cast<void>(entry.second->plugin.release());
    }
};

// A host scans its plug-in folder from its UI thread (metadata codes, then code 2) while its render
// thread instantiates, so the prototype is made once and kept until the library unloads: no call
// can find it gone, and the names it hands out stay readable after the call.
std::mutex registryMutex;
std::unique_ptr<CFFGLPlugin> prototype;
LiveInstances liveInstances;
// Hosts install it at every load, from whichever thread scans.
std::atomic<FFLogFunction> logCallback{nullptr};

FFMixed Result(FFUInt32 value) {
    FFMixed result;
    result.PointerValue = nullptr;
    result.UIntValue = value;
    return result;
}

FFMixed Pointer(const void* pointer) {
    FFMixed result;
    result.PointerValue = const_cast<void*>(pointer);
    return result;
}

FFMixed FloatBits(float value) {
    FFUInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return Result(bits);
}

float ToFloat(FFUInt32 bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

template <typename T>
T* As(FFMixed input) {
    return static_cast<T*>(input.PointerValue);
}

// Made outside the lock, so a first question never holds up the render thread's calls; of two
// made at once the first kept wins, and nothing has seen the other.
CFFGLPlugin* Prototype() {
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        if (prototype) return prototype.get();
    }
    const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
    CFFGLPlugin* created = nullptr;
    if (info == nullptr || info->CreateInstance(&created) != FF_SUCCESS) return nullptr;
    std::unique_ptr<CFFGLPlugin> made(created);
    std::lock_guard<std::mutex> lock(registryMutex);
    if (!prototype) prototype = std::move(made);
    return prototype.get();
}

std::shared_ptr<LiveInstance> Live(FFInstanceID instance) {
    std::lock_guard<std::mutex> lock(registryMutex);
    const auto found = liveInstances.byHandle.find(instance);
    return found != liveInstances.byHandle.end() ? found->second : nullptr;
}

const ffglqs::ParamOption* OptionParam(const CFFGLPlugin& plugin, FFUInt32 index) {
    return dynamic_cast<const ffglqs::ParamOption*>(plugin.GetParam(index));
}

// Only a successful load is kept: a host that instantiates before its context is current gets a
// failure, and the next instantiate tries again.
bool EnsureExtensionsLoaded() {
    static std::mutex mutex;
    static bool loaded = false;
    std::lock_guard<std::mutex> lock(mutex);
    if (!loaded) loaded = platform::LoadGLEntryPoints();
    return loaded;
}

FFMixed Instantiate(const FFGLViewportStruct* viewport) {
    const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
    if (info == nullptr || viewport == nullptr || Prototype() == nullptr) return Result(FF_FAIL);

    CFFGLPlugin* created = nullptr;
    if (info->CreateInstance(&created) != FF_SUCCESS) return Result(FF_FAIL);
    std::unique_ptr<CFFGLPlugin> instance(created);

    // The instance's own list: it is the one the values go into, index for index.
    for (FFUInt32 i = 0; i < instance->GetNumParams(); ++i) {
        const ffglqs::Param* param = instance->GetParam(i);
        const auto* text = dynamic_cast<const ffglqs::ParamText*>(param);
        const bool ok = text != nullptr ? instance->SetTextParameter(i, text->GetDefaultText().c_str())
                                        : instance->SetFloatParameter(i, param->GetDefault());
        if (!ok) return Result(FF_FAIL);
    }
    if (!EnsureExtensionsLoaded()) return Result(FF_FAIL);
    const ffglex::ScopedDrawState drawState;
    if (instance->InitGL(*viewport) != FF_SUCCESS) {
        instance->DeInitGL();
        return Result(FF_FAIL);
    }
    const FFInstanceID handle = instance.get();
    auto live = std::make_shared<LiveInstance>(std::move(instance));
    std::lock_guard<std::mutex> lock(registryMutex);
    liveInstances.byHandle.emplace(handle, std::move(live));
    return Pointer(handle);
}

// Runs under the instance's call lock.
FFMixed Deinstantiate(FFInstanceID handle, LiveInstance& live) {
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        liveInstances.byHandle.erase(handle);
    }
    live.released = true;
    CFFGLPlugin& instance = *live.plugin;
    if (instance.IsConnected()) instance.Disconnect();
    const ffglex::ScopedDrawState drawState;
    instance.DeInitGL();
    return Result(FF_SUCCESS);
}

FFMixed ParameterEvents(CFFGLPlugin& instance, GetParamEventsStruct* events) {
    if (events == nullptr) return Result(FF_FAIL);
    instance.OnBeforeParamEvents();
    events->numEvents = events->events == nullptr
                            ? instance.CountPendingEvents()
                            : instance.TakePendingEvents(events->events, events->numEvents);
    return Result(FF_SUCCESS);
}

// The parameter a get-string query (codes 50 and 51) names; null for a missing query, buffer or
// parameter.
const ffglqs::Param* QueriedParam(const CFFGLPlugin& plugin, const GetStringStruct* query) {
    if (query == nullptr || query->stringBuffer.address == nullptr) return nullptr;
    return plugin.GetParam(query->parameterNumber);
}

// At most maxToWrite bytes, which excludes the terminator: the text, and its terminator only when
// it ends before that limit. Hosts zero their buffer, but one that did not still reads the text.
FFMixed CopyToHost(const StringBufferStruct& buffer, const std::string& text) {
    const std::size_t copied = std::min<std::size_t>(text.size(), buffer.maxToWrite);
    std::memcpy(buffer.address, text.data(), copied);
    if (copied < buffer.maxToWrite) buffer.address[copied] = '\0';
    return Result(FF_SUCCESS);
}

FFMixed CopyDisplayName(const CFFGLPlugin& instance, const GetStringStruct* query) {
    const ffglqs::Param* param = QueriedParam(instance, query);
    return param != nullptr ? CopyToHost(query->stringBuffer, param->GetDisplayName()) : Result(FF_FAIL);
}

// No parameter belongs to a group: every one answers the empty name.
FFMixed CopyGroupName(const CFFGLPlugin& proto, const GetStringStruct* query) {
    return QueriedParam(proto, query) != nullptr ? CopyToHost(query->stringBuffer, std::string())
                                                 : Result(FF_FAIL);
}

// Codes answered from the prototype: they may come before any instance exists.
FFMixed PrototypeQuery(FFUInt32 code, FFMixed input) {
    CFFGLPlugin* proto = Prototype();
    if (proto == nullptr) return Result(FF_FAIL);
    switch (code) {
        case GetNumParameters: return Result(proto->GetNumParams());
        case GetParameterName: {
            const ffglqs::Param* param = proto->GetParam(input.UIntValue);
            return Pointer(param != nullptr ? param->GetName().c_str() : nullptr);
        }
        case GetParameterDefault: {
            const ffglqs::Param* param = proto->GetParam(input.UIntValue);
            if (param == nullptr) return Result(FF_FAIL);
            if (const auto* text = dynamic_cast<const ffglqs::ParamText*>(param)) {
                return Pointer(text->GetDefaultText().c_str());
            }
            return FloatBits(param->GetDefault());
        }
        case GetPluginCaps:
            switch (input.UIntValue) {
                case CapSetTime: return Result(1);
                case CapMinInputFrames: return Result(static_cast<FFUInt32>(proto->GetMinInputs()));
                case CapMaxInputFrames: return Result(static_cast<FFUInt32>(proto->GetMaxInputs()));
                default: return Result(0);
            }
        case GetParameterType: {
            const ffglqs::Param* param = proto->GetParam(input.UIntValue);
            return Result(param != nullptr ? param->GetType() : FF_FAIL);
        }
        case GetNumParameterElements: {
            const auto* option = OptionParam(*proto, input.UIntValue);
            return Result(option != nullptr ? static_cast<FFUInt32>(option->GetNumOptions()) : 0);
        }
        case GetParameterElementName:
        case GetParameterElementValue: {
            const auto* query = As<GetParameterElementNameStruct>(input);
            const auto* option = query != nullptr ? OptionParam(*proto, query->ParameterNumber) : nullptr;
            if (option == nullptr || query->ElementNumber >= option->GetNumOptions()) {
                return code == GetParameterElementName ? Pointer(nullptr) : Result(FF_FAIL);
            }
            const auto& entry = option->GetOption(query->ElementNumber);
            return code == GetParameterElementName ? Pointer(entry.name.c_str()) : FloatBits(entry.value);
        }
        case InitialiseV2: return Result(FF_SUCCESS);
        case GetRange: {
            auto* query = As<GetRangeStruct>(input);
            if (query == nullptr) return Result(FF_FAIL);
            const ffglqs::Param* param = proto->GetParam(query->parameterNumber);
            if (param == nullptr) return Result(FF_FAIL);
            query->range = param->GetRange();
            return Result(FF_SUCCESS);
        }
        case GetParameterUsage:
        case GetPluginShortName:
        case GetNumFileParameterExtensions:
        case GetNumElementSeparators: return Result(0);
        case GetParameterVisibility: return Result(proto->GetParam(input.UIntValue) != nullptr ? 1 : FF_FAIL);
        case GetParameterGroup: return CopyGroupName(*proto, As<GetStringStruct>(input));
        default:  // file extensions and separator indices: there are none
            return Result(FF_FAIL);
    }
}

// Parameter calls and questions about the instance's fixed shape: these never wait for a frame.
FFMixed ParameterCall(FFUInt32 code, FFMixed input, CFFGLPlugin& instance) {
    switch (code) {
        case GetParameterDisplay: {
            const char* display = instance.GetParameterDisplay(input.UIntValue);
            return display != nullptr ? Pointer(display) : Result(FF_FAIL);
        }
        case SetParameter: {
            const auto* set = As<SetParameterStruct>(input);
            if (set == nullptr) return Result(FF_FAIL);
            const ffglqs::Param* param = instance.GetParam(set->ParameterNumber);
            if (param == nullptr) return Result(FF_FAIL);
            const bool ok =
                ffglqs::IsTextType(param->GetType())
                    ? instance.SetTextParameter(set->ParameterNumber,
                                                static_cast<const char*>(set->NewParameterValue.PointerValue))
                    : instance.SetFloatParameter(set->ParameterNumber,
                                                 ToFloat(set->NewParameterValue.UIntValue));
            return Result(ok ? FF_SUCCESS : FF_FAIL);
        }
        case GetParameter: {
            const ffglqs::Param* param = instance.GetParam(input.UIntValue);
            if (param == nullptr) return Result(FF_FAIL);
            if (ffglqs::IsTextType(param->GetType()))
                return Pointer(instance.GetTextParameter(input.UIntValue));
            float value = 0.0f;
            return instance.GetFloatParameter(input.UIntValue, &value) ? FloatBits(value) : Result(FF_FAIL);
        }
        case GetInputStatus: return Result(instance.GetInputStatus(input.UIntValue));
        case SetParameterElementValue: {
            const auto* set = As<SetParameterElementValueStruct>(input);
            const bool ok =
                set != nullptr && instance.SetOptionValue(set->ParameterNumber, set->ElementNumber,
                                                          ToFloat(set->NewParameterValue.UIntValue));
            return Result(ok ? FF_SUCCESS : FF_FAIL);
        }
        case GetParameterEvents: return ParameterEvents(instance, As<GetParamEventsStruct>(input));
        case GetParameterDisplayName: return CopyDisplayName(instance, As<GetStringStruct>(input));
        default:  // EnablePluginCap: top-left texture orientation is refused
            return Result(FF_FAIL);
    }
}

// GL calls and the host state a frame reads (time, tempo, viewport, connection, host identity):
// run under the instance's call lock, one at a time.
FFMixed SerialCall(FFUInt32 code, FFMixed input, FFInstanceID handle, LiveInstance& live) {
    const std::lock_guard<std::mutex> lock(live.calls);
    if (live.released) return Result(FF_FAIL);
    CFFGLPlugin& instance = *live.plugin;
    switch (code) {
        case ProcessOpenGL: {
            const auto* frame = As<ProcessOpenGLStruct>(input);
            if (frame == nullptr) return Result(FF_FAIL);
            const ffglex::ScopedDrawState drawState;
            return Result(instance.ProcessOpenGL(*frame));
        }
        case DeinstantiateGL: return Deinstantiate(handle, live);
        case SetTime: {
            const auto* seconds = As<double>(input);
            if (seconds == nullptr || !std::isfinite(*seconds)) return Result(FF_FAIL);
            instance.SetTime(*seconds);
            return Result(FF_SUCCESS);
        }
        case Connect: return Result(instance.Connect());
        case Disconnect: return Result(instance.Disconnect());
        case Resize: {
            const auto* viewport = As<FFGLViewportStruct>(input);
            if (viewport == nullptr) return Result(FF_FAIL);
            instance.Resize(*viewport);
            return Result(FF_SUCCESS);
        }
        case SetBeatInfo: {
            const auto* beat = As<SetBeatinfoStruct>(input);
            if (beat == nullptr || !std::isfinite(beat->bpm) || !std::isfinite(beat->barPhase)) {
                return Result(FF_FAIL);
            }
            instance.SetBeatInfo(beat->bpm, beat->barPhase);
            return Result(FF_SUCCESS);
        }
        case SetHostInfo: {
            const auto* host = As<SetHostinfoStruct>(input);
            if (host == nullptr) return Result(FF_FAIL);
            instance.SetHostInfo(host->name, host->version);
            return Result(FF_SUCCESS);
        }
        default:  // SetSampleRate
            instance.SetSampleRate(input.UIntValue);
            return Result(FF_SUCCESS);
    }
}

bool IsPrototypeQuery(FFUInt32 code) {
    switch (code) {
        case GetNumParameters:
        case GetParameterName:
        case GetParameterDefault:
        case GetPluginCaps:
        case GetParameterType:
        case GetNumParameterElements:
        case GetParameterElementName:
        case GetParameterElementValue:
        case InitialiseV2:
        case GetRange:
        case GetParameterUsage:
        case GetPluginShortName:
        case GetNumFileParameterExtensions:
        case GetFileParameterExtension:
        case GetParameterVisibility:
        case GetNumElementSeparators:
        case GetSeparatorElementIndex:
        case GetParameterGroup: return true;
        default: return false;
    }
}

bool IsParameterCall(FFUInt32 code) {
    switch (code) {
        case GetParameterDisplay:
        case SetParameter:
        case GetParameter:
        case GetInputStatus:
        case SetParameterElementValue:
        case GetParameterEvents:
        case EnablePluginCap:
        case GetParameterDisplayName: return true;
        default: return false;
    }
}

bool IsSerialCall(FFUInt32 code) {
    switch (code) {
        case ProcessOpenGL:
        case DeinstantiateGL:
        case SetTime:
        case Connect:
        case Disconnect:
        case Resize:
        case SetBeatInfo:
        case SetHostInfo:
        case SetSampleRate: return true;
        default: return false;
    }
}

}  // namespace

FFMixed PlugMain(FFUInt32 code, FFMixed input, FFInstanceID instance) {
    const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
    switch (code) {
        case GetInfo: return Pointer(info != nullptr ? info->GetPluginInfo() : nullptr);
        case GetExtendedInfo: return Pointer(info != nullptr ? info->GetPluginExtendedInfo() : nullptr);
        // The prototype stays until the library unloads (see above): there is nothing else to undo.
        case Deinitialise: return Result(info != nullptr ? FF_SUCCESS : FF_FAIL);
        case InstantiateGL: return Instantiate(As<FFGLViewportStruct>(input));
        case GetThumbnail:
            if (auto* thumbnail = As<GetThumbnailStruct>(input)) {
                thumbnail->width = 0;
                thumbnail->height = 0;
            }
            return Result(FF_FAIL);
        default: break;
    }
    if (IsPrototypeQuery(code)) return PrototypeQuery(code, input);
    if (!IsParameterCall(code) && !IsSerialCall(code)) return Result(FF_FAIL);
    const std::shared_ptr<LiveInstance> live = Live(instance);
    if (live == nullptr) return Result(FF_FAIL);
    return IsSerialCall(code) ? SerialCall(code, input, instance, *live)
                              : ParameterCall(code, input, *live->plugin);
}

void StoreLogCallback(FFLogFunction callback) { logCallback = callback; }
std::size_t LiveInstanceCount() {
    std::lock_guard<std::mutex> lock(registryMutex);
    return liveInstances.byHandle.size();
}

}  // namespace ff
