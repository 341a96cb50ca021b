#include "InfoCommand.h"

#include "GLContext.h"
#include "InfoPrinter.h"
#include "PluginInstance.h"
#include "System.h"

namespace ffhost {
namespace {

constexpr std::uint32_t kProbeSide = 64;

// Plug-ins may answer display names only for a live instance, so ask one; when none can be made
// the names the plug-in gave at load time stand.
std::vector<host::ParameterDescription> ParametersWithDisplayNames(
    const std::shared_ptr<host::LoadedPlugin>& plugin, std::FILE* err) {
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
        const StandardOutputToError keepOutputClean;
        instance = host::PluginInstance::Create(plugin, context.get(), settings, &error);
    }
    if (!instance) {
        std::fprintf(err, "ffhost: note: %s; display names may be missing\n", error.c_str());
        return plugin->Parameters();
    }
    std::vector<host::ParameterDescription> parameters = instance->Parameters();
    instance->Release(&error);
    return parameters;
}

}  // namespace

int RunInfo(const Command& command, std::FILE* out, std::FILE* err) {
    std::string error;
    const std::shared_ptr<host::LoadedPlugin> plugin = host::LoadedPlugin::Load(command.plugin, &error);
    if (!plugin) {
        std::fprintf(err, "ffhost: %s\n", error.c_str());
        return kExitFailure;
    }
    const auto parameters = ParametersWithDisplayNames(plugin, err);
    const std::string text =
        command.json ? InfoJson(plugin->Info(), parameters) : InfoText(plugin->Info(), parameters);
    std::fputs(text.c_str(), out);
    if (!command.json) {
        std::fprintf(out,
                     "\nffhost sends host time (code 20) in %s; render, bench and validate take "
                     "--host-time seconds for seconds\n",
                     host::HostTimeUnitName(command.hostTimeUnit));
    }
    return kExitSuccess;
}

}  // namespace ffhost
