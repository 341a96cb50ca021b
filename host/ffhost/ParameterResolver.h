// Turns the user's "--param NAME=VALUE" into a value the plug-in understands. NAME is a
// parameter's internal name ("Line_Width") or display name ("Line Width"), matched exactly
// first and then ignoring case; VALUE is a number in the parameter's own units, an option label
// ("Fire", "50%") or the unique start of one in any case ("alpha" for "Alpha (OrvAlpha)"),
// on/off for switches, or free text for text parameters.
#pragma once

#include <string>
#include <vector>

#include "PluginDescription.h"
#include "PluginInstance.h"

namespace ffhost {

struct ParameterSetting {
    FFUInt32 index = 0;
    std::string name;  // the display name, for messages
    bool isText = false;
    float value = 0.0f;
    std::string text;  // text and file parameters
};

// False with a message that names the fix: the valid names, the range, or the labels.
bool ResolveParameter(const std::vector<host::ParameterDescription>& parameters,
                      const std::string& assignment, ParameterSetting* setting, std::string* error);

// All assignments in order; a later one for the same parameter wins when applied.
bool ResolveParameters(const std::vector<host::ParameterDescription>& parameters,
                       const std::vector<std::string>& assignments, std::vector<ParameterSetting>* settings,
                       std::string* error);

// Resolves the assignments against the instance's parameters and sets them. On failure says why;
// `usage` tells a command-line mistake (an unknown name, a bad value) from a refusal of the plug-in.
bool ApplyParameters(host::PluginInstance& instance, const std::vector<std::string>& assignments, bool* usage,
                     std::string* error);

}  // namespace ffhost
