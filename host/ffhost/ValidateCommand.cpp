#include "ValidateCommand.h"

#include "GLChecks.h"
#include "PluginChecks.h"
#include "System.h"

namespace ffhost {
namespace {

// In this order: what the plug-in says about itself first, then the GPU work; null inputs come
// last, as a plug-in that dereferences one ends the run there.
const Check kChecks[] = {CheckIdentity,     CheckParameters, CheckDisplayText,  CheckValues,
                         CheckLifecycle,    CheckGLErrors,   CheckTwoInstances, CheckMissingInput,
                         CheckOutputColour, CheckGLObjects,  CheckBadCalls};

}  // namespace

int RunValidate(const Command& command, std::FILE* out, std::FILE* err) {
    std::string error;
    ValidationTarget target;
    {
        const StandardOutputToError keepOutputClean;
        target.plugin = host::LoadedPlugin::Load(command.plugin, &error);
    }
    if (!target.plugin) {
        std::fprintf(err, "ffhost: %s\n", error.c_str());
        return kExitFailure;
    }
    const std::unique_ptr<host::GLContext> context = host::GLContext::Create(&error);
    if (!context)
        std::fprintf(err, "ffhost: no OpenGL 4.1 context (%s): the GL checks fail\n", error.c_str());
    target.context = context.get();
    target.hostTimeUnit = command.hostTimeUnit;

    ValidationReport report{command.plugin, target.plugin->Info().name, target.plugin->Info().uniqueId, {}};
    if (!command.json) {
        std::fprintf(out, "ffhost validate: %s (ID %s) from %s\n\n", report.pluginName.c_str(),
                     report.pluginId.c_str(), command.plugin.c_str());
    }
    for (const Check check : kChecks) {
        report.checks.push_back(check(target));
        if (!command.json) {
            std::fputs(CheckText(report.checks.back()).c_str(), out);
            std::fflush(out);
        }
    }
    if (command.json) {
        std::fputs(ReportJson(report).c_str(), out);
    } else {
        std::fprintf(out, "\n%s\n", TotalsText(report).c_str());
    }
    return report.Count(Verdict::Fail) > 0 ? kExitFailure : kExitSuccess;
}

}  // namespace ffhost
