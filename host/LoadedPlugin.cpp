/*
 * Wraps a plug-in library's entry point and, at load time, reads what a host needs before making
 * instances. Load opens the library and installs the log callback; Initialise then reads the info
 * records, sends InitialiseV2, reads the input counts and short name, and reads each parameter
 * with its default, range, options and display name. Every question goes through Call, which
 * brackets the entry point with BeginCall and EndCall. Counts and sizes the plug-in reports are
 * checked against the limits below before anything is allocated from them.
 */
#include "LoadedPlugin.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>

#include "CallInFlight.h"
#include "FFGLValues.h"
#include "Failure.h"

namespace host {
namespace {

// Bounds on what a plug-in may report, so that a corrupt answer cannot make the host allocate
// or read without limit.
constexpr FFUInt32 kMaxParameters = 4096;
constexpr FFUInt32 kMaxOptions = 4096;
constexpr std::size_t kDisplayNameCapacity = 256;
constexpr std::size_t kShortNameLength = 64;
constexpr FFUInt32 kMaxThumbnailSide = 1024;

// Atomic, so QuietLog can switch it while a plug-in logs on another thread without a data race.
std::atomic<bool> gQuietLog{false};

// The plug-in's log goes to the standard error stream, marked as coming from the plug-in.
void ORV_API_CALL LogFromPlugin(const char* message) {
    if (message && !gQuietLog.load()) std::fprintf(stderr, "[plug-in] %s\n", message);
}

std::string ParameterText(FFUInt32 index) { return "parameter " + std::to_string(index); }

}  // namespace

// Starts from the type's usual count (source 0, mixer 2, otherwise 1), then clamps to the reported
// minimum and maximum where they are known (not negative). The maximum is applied last and wins: a
// plug-in that is neither source nor mixer reporting minimum 3 and maximum 2 gets 2; a source
// reporting minimum 1 gets 1.
std::uint32_t PluginInfo::InputCount() const {
    std::uint32_t count = type == ff::TypeSource ? 0 : type == ff::TypeMixer ? 2 : 1;
    if (minimumInputs >= 0 && count < static_cast<std::uint32_t>(minimumInputs)) count = minimumInputs;
    if (maximumInputs >= 0 && count > static_cast<std::uint32_t>(maximumInputs)) count = maximumInputs;
    return count;
}

void LoadedPlugin::QuietLog(bool quiet) { gQuietLog.store(quiet); }

std::shared_ptr<LoadedPlugin> LoadedPlugin::Load(const std::string& path, std::string* error) {
    std::string ignored;
    // A null error pointer is replaced by a local string, so every step below can write its
    // message.
    std::string& message = error ? *error : ignored;
    std::unique_ptr<PluginLibrary> library = PluginLibrary::Load(path, &message);
    if (!library) return nullptr;
    // Installed before Initialise, so lines logged while answering the load-time questions already
    // reach LogFromPlugin.
    if (library->SetLogCallback()) library->SetLogCallback()(LogFromPlugin);
    auto plugin = std::make_shared<LoadedPlugin>(std::move(library));
    if (!plugin->Initialise(&message)) {
        // Only Initialise failures get the path prefix; a library load failure keeps the library's
        // own message.
        message = "plug-in '" + path + "': " + message;
        return nullptr;
    }
    return plugin;
}

LoadedPlugin::LoadedPlugin(std::unique_ptr<PluginLibrary> library) : library_(std::move(library)) {}

LoadedPlugin::~LoadedPlugin() {
    // Deinitialise is sent only when InitialiseV2 succeeded, including when a later load step
    // failed and Load dropped its only owner.
    if (initialised_) Call(ff::Deinitialise, MixedUInt(0), nullptr);
}

FFMixed LoadedPlugin::Call(FFUInt32 code, FFMixed input, FFInstanceID instance) const {
    BeginCall(code);
    const FFMixed result = library_->Main()(code, input, instance);
    EndCall();
    return result;
}

const ParameterDescription* LoadedPlugin::FindParameter(std::string_view internalName) const {
    for (const ParameterDescription& parameter : parameters_) {
        if (parameter.internalName == internalName) return &parameter;
    }
    return nullptr;
}

std::string LoadedPlugin::QueryDisplayName(FFUInt32 index, FFInstanceID instance) const {
    std::array<char, kDisplayNameCapacity> buffer{};
    // The plug-in is told one byte less than the buffer holds, so the zeroed last byte always ends
    // the text: of 256 bytes it may write 255.
    GetStringStruct query{index, {buffer.data(), static_cast<FFUInt32>(buffer.size() - 1)}};
    if (!Succeeded(Call(ff::GetParameterDisplayName, MixedPointer(&query), instance))) return {};
    return TextFromPlugin(buffer.data(), buffer.size() - 1);
}

bool LoadedPlugin::Initialise(std::string* error) {
    if (!ReadInfo(error)) return false;
    if (!Succeeded(Call(ff::InitialiseV2, MixedUInt(0), nullptr))) {
        return Fail(error, std::string(FunctionCodeName(ff::InitialiseV2)) + " failed");
    }
    initialised_ = true;
    ReadInputCounts();
    info_.shortName =
        TextFromPlugin(PointerOf(Call(ff::GetPluginShortName, MixedUInt(0), nullptr)), kShortNameLength);
    return ReadParameters(error);
}

bool LoadedPlugin::ReadInfo(std::string* error) {
    const auto* info =
        static_cast<const PluginInfoStruct*>(PointerOf(Call(ff::GetInfo, MixedUInt(0), nullptr)));
    if (!info)
        return Fail(error, std::string(FunctionCodeName(ff::GetInfo)) + " returned no information record");
    info_.apiMajor = info->APIMajorVersion;
    info_.apiMinor = info->APIMinorVersion;
    // Fixed-size fields are read with their own size as the bound, since the plug-in need not
    // terminate them.
    info_.uniqueId = TextFromPlugin(info->PluginUniqueID, sizeof info->PluginUniqueID);
    info_.name = TextFromPlugin(info->PluginName, sizeof info->PluginName);
    info_.type = info->PluginType;

    // Extended information is optional in practice; without it the versions stay 0.
    const auto* extended = static_cast<const PluginExtendedInfoStruct*>(
        PointerOf(Call(ff::GetExtendedInfo, MixedUInt(0), nullptr)));
    if (extended) {
        info_.pluginMajor = extended->PluginMajorVersion;
        info_.pluginMinor = extended->PluginMinorVersion;
        info_.description = TextFromPlugin(extended->Description);
        info_.about = TextFromPlugin(extended->About);
    }
    return true;
}

void LoadedPlugin::ReadInputCounts() {
    const auto count = [this](FFUInt32 capability) {
        const FFMixed answer = Call(ff::GetPluginCaps, MixedUInt(capability), nullptr);
        // An answer above kMaxInputs is stored as -1, which InputCount treats as no bound.
        return answer.UIntValue > kMaxInputs ? -1 : static_cast<int>(answer.UIntValue);
    };
    info_.minimumInputs = count(ff::CapMinInputFrames);
    info_.maximumInputs = count(ff::CapMaxInputFrames);
}

bool LoadedPlugin::QueryThumbnail(Picture* thumbnail, std::string* error) const {
    // The first call passes a null buffer to learn the size; the second, with the buffer set,
    // fills it.
    GetThumbnailStruct query{0, 0, nullptr};
    if (!Succeeded(Call(ff::GetThumbnail, MixedPointer(&query), nullptr)) || query.width == 0 ||
        query.height == 0) {
        return Fail(error, "the plug-in has no thumbnail");
    }
    // With at most 1024 a side the buffer stays at most 1024 × 1024 × 4 = 4,194,304 bytes.
    if (query.width > kMaxThumbnailSide || query.height > kMaxThumbnailSide) {
        return Fail(error, "the plug-in reports a thumbnail of " + SizeText(query.width, query.height) +
                               ", larger than " + std::to_string(kMaxThumbnailSide) + " a side");
    }
    const std::uint32_t width = query.width, height = query.height;
    std::vector<std::uint8_t> rows(std::size_t(width) * height * 4);
    query.rgbaPixelBuffer = rows.data();
    if (!Succeeded(Call(ff::GetThumbnail, MixedPointer(&query), nullptr)))
        return Fail(error, std::string(FunctionCodeName(ff::GetThumbnail)) + " failed to fill its pixels");
    // The plug-in gives straight alpha, top row first.
    Picture picture = Picture::Blank(width, height);
    const std::size_t rowBytes = std::size_t(width) * 4;
    // Rows are flipped to bottom first: with height 4, picture row 0 takes the plug-in's row 3 and
    // row 3 its row 0.
    for (std::uint32_t y = 0; y < height; ++y)
        std::copy_n(&rows[rowBytes * (height - 1 - y)], rowBytes, picture.Pixel(0, y));
    PremultiplyPixels(picture.rgba.data(), std::size_t(width) * height);
    *thumbnail = std::move(picture);
    return true;
}

bool LoadedPlugin::ReadParameters(std::string* error) {
    const FFMixed count = Call(ff::GetNumParameters, MixedUInt(0), nullptr);
    if (count.UIntValue == FF_FAIL)
        return Fail(error, std::string(FunctionCodeName(ff::GetNumParameters)) + " failed");
    if (count.UIntValue > kMaxParameters) {
        return Fail(error, "the plug-in reports " + std::to_string(count.UIntValue) +
                               " parameters, more than " + std::to_string(kMaxParameters));
    }
    // Cleared so a second reading replaces the list rather than appending; the first failing
    // parameter stops the loop, leaving the ones before it in place.
    parameters_.clear();
    parameters_.reserve(count.UIntValue);
    for (FFUInt32 index = 0; index < count.UIntValue; ++index) {
        if (!ReadParameter(index, error)) return false;
    }
    return true;
}

bool LoadedPlugin::ReadParameter(FFUInt32 index, std::string* error) {
    ParameterDescription parameter;
    parameter.index = index;
    const void* name = PointerOf(Call(ff::GetParameterName, MixedUInt(index), nullptr));
    if (!name)
        return Fail(error,
                    ParameterText(index) + ": " + FunctionCodeName(ff::GetParameterName) + " gave no name");
    parameter.internalName = TextFromPlugin(name);

    const FFMixed type = Call(ff::GetParameterType, MixedUInt(index), nullptr);
    if (type.UIntValue == FF_FAIL) {
        return Fail(error, ParameterText(index) + " '" + parameter.internalName +
                               "': " + FunctionCodeName(ff::GetParameterType) + " failed");
    }
    parameter.type = type.UIntValue;

    const FFMixed defaultValue = Call(ff::GetParameterDefault, MixedUInt(index), nullptr);
    // Text parameters answer with a pointer to their default, the others with a float in the same
    // FFMixed.
    if (parameter.IsText()) {
        parameter.defaultText = TextFromPlugin(PointerOf(defaultValue));
    } else {
        parameter.defaultValue = FloatOf(defaultValue);
    }

    // The {0, 1} preset stays as the range when GetRange fails.
    GetRangeStruct range{index, {0, 1}};
    if (Succeeded(Call(ff::GetRange, MixedPointer(&range), nullptr))) {
        parameter.minimum = range.range.min;
        parameter.maximum = range.range.max;
    }

    // Only option parameters are asked for elements, and a failure there fails the whole load.
    if (parameter.type == ff::TypeOption && !ReadOptions(&parameter, error)) return false;

    // Plug-ins may answer display names only for instances; the internal name stands in until then.
    parameter.displayName = QueryDisplayName(index, nullptr);
    if (parameter.displayName.empty()) parameter.displayName = parameter.internalName;
    parameters_.push_back(std::move(parameter));
    return true;
}

bool LoadedPlugin::ReadOptions(ParameterDescription* parameter, std::string* error) {
    const FFUInt32 index = parameter->index;
    const FFMixed count = Call(ff::GetNumParameterElements, MixedUInt(index), nullptr);
    // Checked before the resize, so at most 4096 options are ever allocated.
    if (count.UIntValue == FF_FAIL || count.UIntValue > kMaxOptions) {
        return Fail(error, ParameterText(index) + " '" + parameter->internalName +
                               "': " + FunctionCodeName(ff::GetNumParameterElements) + " answered " +
                               std::to_string(count.UIntValue) + " options");
    }
    parameter->options.resize(count.UIntValue);
    for (FFUInt32 element = 0; element < count.UIntValue; ++element) {
        // Each element's label and value are both asked through the same query record of parameter
        // and element index.
        GetParameterElementNameStruct query{index, element};
        parameter->options[element].label =
            TextFromPlugin(PointerOf(Call(ff::GetParameterElementName, MixedPointer(&query), nullptr)));
        parameter->options[element].value =
            FloatOf(Call(ff::GetParameterElementValue, MixedPointer(&query), nullptr));
    }
    return true;
}

}  // namespace host
