#include "PlugMain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "FFGLPluginInfo.h"
#include "GLLoader.h"
#include "ffglex/ScopedDrawState.h"
#include "ffglqs/Param.h"

namespace ff {
namespace {

// A host may drive instances on several GL threads at once, so the prototype and the set of live
// handles are guarded. Calls on one instance still come one at a time.
std::mutex registryMutex;
std::unique_ptr<CFFGLPlugin> prototype;
std::unordered_set<CFFGLPlugin*> liveInstances;
FFLogFunction logCallback = nullptr;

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

CFFGLPlugin* Prototype() {
    const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
    std::lock_guard<std::mutex> lock(registryMutex);
    if (!prototype && info != nullptr) {
        CFFGLPlugin* created = nullptr;
        if (info->CreateInstance(&created) == FF_SUCCESS) prototype.reset(created);
    }
    return prototype.get();
}

CFFGLPlugin* Live(FFInstanceID instance) {
    auto* plugin = static_cast<CFFGLPlugin*>(instance);
    std::lock_guard<std::mutex> lock(registryMutex);
    return liveInstances.count(plugin) != 0 ? plugin : nullptr;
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
    CFFGLPlugin* proto = Prototype();
    if (info == nullptr || viewport == nullptr || proto == nullptr) return Result(FF_FAIL);

    CFFGLPlugin* created = nullptr;
    if (info->CreateInstance(&created) != FF_SUCCESS) return Result(FF_FAIL);
    std::unique_ptr<CFFGLPlugin> instance(created);

    for (FFUInt32 i = 0; i < proto->GetNumParams(); ++i) {
        const ffglqs::Param* param = proto->GetParam(i);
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
    std::lock_guard<std::mutex> lock(registryMutex);
    liveInstances.insert(instance.get());
    return Pointer(instance.release());
}

FFMixed Deinstantiate(CFFGLPlugin* instance) {
    if (instance->IsConnected()) instance->Disconnect();
    instance->DeInitGL();
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        liveInstances.erase(instance);
    }
    delete instance;
    return Result(FF_SUCCESS);
}

FFMixed ParameterEvents(CFFGLPlugin& instance, GetParamEventsStruct* events) {
    if (events == nullptr) return Result(FF_FAIL);
    instance.OnBeforeParamEvents();
    const auto& params = instance.GetParams();
    if (events->events == nullptr) {
        events->numEvents = static_cast<FFUInt32>(std::count_if(
            params.begin(), params.end(), [](const auto& p) { return p->GetPendingEvents() != 0; }));
        return Result(FF_SUCCESS);
    }
    FFUInt32 written = 0;
    for (FFUInt32 i = 0; i < params.size() && written < events->numEvents; ++i) {
        if (params[i]->GetPendingEvents() == 0) continue;
        events->events[written++] = {i, params[i]->GetPendingEvents()};
        params[i]->ClearEvents();
    }
    events->numEvents = written;
    return Result(FF_SUCCESS);
}

FFMixed CopyDisplayName(const CFFGLPlugin& instance, GetStringStruct* query) {
    if (query == nullptr || query->stringBuffer.address == nullptr) return Result(FF_FAIL);
    const ffglqs::Param* param = instance.GetParam(query->parameterNumber);
    if (param == nullptr) return Result(FF_FAIL);
    // At most maxToWrite bytes and no terminator of our own: the host zeroed its buffer.
    const std::string& name = param->GetDisplayName();
    std::memcpy(query->stringBuffer.address, name.data(),
                std::min<std::size_t>(name.size(), query->stringBuffer.maxToWrite));
    return Result(FF_SUCCESS);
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
        case GetParameterGroup: return Pointer(proto->GetParam(input.UIntValue) != nullptr ? "" : nullptr);
        default:  // file extensions and separator indices: there are none
            return Result(FF_FAIL);
    }
}

FFMixed InstanceCall(FFUInt32 code, FFMixed input, CFFGLPlugin& instance) {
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
            return FloatBits(param->GetValue());
        }
        case GetInputStatus: return Result(instance.GetInputStatus(input.UIntValue));
        case ProcessOpenGL: {
            const auto* frame = As<ProcessOpenGLStruct>(input);
            if (frame == nullptr) return Result(FF_FAIL);
            const ffglex::ScopedDrawState drawState;
            return Result(instance.ProcessOpenGL(*frame));
        }
        case DeinstantiateGL: {
            const ffglex::ScopedDrawState drawState;
            return Deinstantiate(&instance);
        }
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
        case SetParameterElementValue: {
            const auto* set = As<SetParameterElementValueStruct>(input);
            auto* option = set != nullptr
                               ? dynamic_cast<ffglqs::ParamOption*>(instance.GetParam(set->ParameterNumber))
                               : nullptr;
            const bool ok =
                option != nullptr &&
                option->SetOptionValue(set->ElementNumber, ToFloat(set->NewParameterValue.UIntValue));
            return Result(ok ? FF_SUCCESS : FF_FAIL);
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
        case SetSampleRate: instance.SetSampleRate(input.UIntValue); return Result(FF_SUCCESS);
        case GetParameterEvents: return ParameterEvents(instance, As<GetParamEventsStruct>(input));
        case GetParameterDisplayName: return CopyDisplayName(instance, As<GetStringStruct>(input));
        default:  // EnablePluginCap: top-left texture orientation is refused
            return Result(FF_FAIL);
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

bool IsInstanceCall(FFUInt32 code) {
    switch (code) {
        case GetParameterDisplay:
        case SetParameter:
        case GetParameter:
        case GetInputStatus:
        case ProcessOpenGL:
        case DeinstantiateGL:
        case SetTime:
        case Connect:
        case Disconnect:
        case Resize:
        case SetParameterElementValue:
        case SetBeatInfo:
        case SetHostInfo:
        case SetSampleRate:
        case GetParameterEvents:
        case EnablePluginCap:
        case GetParameterDisplayName: return true;
        default: return false;
    }
}

}  // namespace

FFMixed PlugMain(FFUInt32 code, FFMixed input, FFInstanceID instance) {
    const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
    switch (code) {
        case GetInfo: return Pointer(info != nullptr ? info->GetPluginInfo() : nullptr);
        case GetExtendedInfo: return Pointer(info != nullptr ? info->GetPluginExtendedInfo() : nullptr);
        case Deinitialise:
            if (info == nullptr) return Result(FF_FAIL);
            {
                std::lock_guard<std::mutex> lock(registryMutex);
                prototype.reset();
            }
            return Result(FF_SUCCESS);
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
    if (IsInstanceCall(code)) {
        CFFGLPlugin* live = Live(instance);
        return live != nullptr ? InstanceCall(code, input, *live) : Result(FF_FAIL);
    }
    return Result(FF_FAIL);
}

void StoreLogCallback(FFLogFunction callback) { logCallback = callback; }
std::size_t LiveInstanceCount() {
    std::lock_guard<std::mutex> lock(registryMutex);
    return liveInstances.size();
}

}  // namespace ff
