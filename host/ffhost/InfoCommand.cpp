/*
 * Runs `ffhost info`. It loads the library, asks a short-lived 64x64 instance for parameter
 * descriptions and their display texts, reads the thumbnail, and prints the report as text or
 * JSON. An instance is tried because display names and texts may only be answered by a live one.
 * When there is no GL context or the instance cannot be made, a note goes to `err` and the
 * parameters from load time are printed instead. Only a library that fails to load, or a thumbnail
 * file that was asked for and not written, gives a failing exit code.
 */
#include "InfoCommand.h"

#include "FFGLValues.h"
#include "GLContext.h"
#include "InfoPrinter.h"
#include "PluginInstance.h"
#include "PngFile.h"
#include "System.h"

namespace ffhost {
namespace {

// Side of the square probe instance, which is made only to read parameter names and texts.
constexpr std::uint32_t kProbeSide = 64;
// Code 7 answers in a buffer of 16 bytes.
constexpr std::size_t kDisplayTextBytes = 16;

// One text per parameter, in the order of Parameters(), each asked for by the parameter's own
// index. TextFromPlugin is given the 16-byte length as its bound.
std::vector<std::string> DisplayTexts(const host::PluginInstance& instance) {
    std::vector<std::string> texts;
    for (const host::ParameterDescription& parameter : instance.Parameters()) {
        texts.push_back(host::TextFromPlugin(
            host::PointerOf(instance.Call(ff::GetParameterDisplay, host::MixedUInt(parameter.index))),
            kDisplayTextBytes));
    }
    return texts;
}

// Plug-ins may answer display names and texts only for a live instance, so ask one; when none can
// be made the names the plug-in gave at load time stand.
std::vector<host::ParameterDescription> ParametersFromInstance(
    const std::shared_ptr<host::LoadedPlugin>& plugin, InfoExtras* extras, std::FILE* err) {
    std::string error;
    auto context = host::GLContext::Create(&error);
    if (!context) {
        std::fprintf(err, "ffhost: note: no OpenGL context (%s); display names may be missing\n",
                     error.c_str());
        return plugin->Parameters();
    }
    host::InstanceSettings settings;
    settings.width = settings.height = kProbeSide;
    std::unique_ptr<host::PluginInstance> instance;
    {
        // Held only for the Create call. Its scope ends before anything is printed, so output
        // written while the plug-in instantiates stays out of the report on `out`, JSON included.
        const StandardOutputToError keepOutputClean;
        instance = host::PluginInstance::Create(plugin, context.get(), settings, &error);
    }
    if (!instance) {
        std::fprintf(err, "ffhost: note: %s; display names may be missing\n", error.c_str());
        return plugin->Parameters();
    }
    // Taken before the instance is released; display texts are left empty when the probe fails.
    std::vector<host::ParameterDescription> parameters = instance->Parameters();
    extras->displayTexts = DisplayTexts(*instance);
    // A release failure changes neither the report nor the exit code, since the descriptions are
    // already copied.
    instance->Release(&error);
    return parameters;
}

// Fills the thumbnail's size and writes it when asked; false, with the message said, when the
// file was asked for and cannot be made.
bool ReadThumbnail(const host::LoadedPlugin& plugin, const std::string& path, InfoExtras* extras,
                   std::FILE* err) {
    host::Picture thumbnail;
    std::string error;
    if (!plugin.QueryThumbnail(&thumbnail, &error)) {
        // A plug-in without a thumbnail is not an error unless a file was asked for. The thumbnail
        // width and height in `extras` then keep their defaults.
        if (path.empty()) return true;
        std::fprintf(err, "ffhost: --thumbnail: %s\n", error.c_str());
        return false;
    }
    extras->thumbnailWidth = thumbnail.width;
    extras->thumbnailHeight = thumbnail.height;
    if (path.empty() || host::SavePng(path, thumbnail, &error)) return true;
    std::fprintf(err, "ffhost: --thumbnail: %s\n", error.c_str());
    return false;
}

}  // namespace

int RunInfo(const Command& command, std::FILE* out, std::FILE* err) {
    std::string error;
    const std::shared_ptr<host::LoadedPlugin> plugin = host::LoadedPlugin::Load(command.plugin, &error);
    if (!plugin) {
        std::fprintf(err, "ffhost: %s\n", error.c_str());
        return kExitFailure;
    }
    InfoExtras extras;
    // Parameters are read before the thumbnail, and a thumbnail failure does not stop the report:
    // it is still printed, and the exit code alone reports the failure.
    const auto parameters = ParametersFromInstance(plugin, &extras, err);
    const bool thumbnailWritten = ReadThumbnail(*plugin, command.thumbnail, &extras, err);
    const std::string text = command.json ? InfoJson(plugin->Info(), parameters, extras)
                                          : InfoText(plugin->Info(), parameters, extras);
    std::fputs(text.c_str(), out);
    // The host-time line goes only under the text report, so JSON output stays one object.
    if (!command.json) {
        std::fprintf(out,
                     "\nffhost sends host time (code 20) in %s; render, bench and validate take "
                     "--host-time seconds for seconds\n",
                     host::HostTimeUnitName(command.hostTimeUnit));
    }
    return thumbnailWritten ? kExitSuccess : kExitFailure;
}

}  // namespace ffhost
