// What `ffhost info` prints: the plug-in's identity and its parameters, as a table for people
// or as one JSON object for scripts.
#pragma once

#include <string>
#include <vector>

#include "PluginDescription.h"

namespace ffhost {

// "effect", "source", "mixer", or "type N" for anything else.
std::string PluginTypeName(FFUInt32 type);

// "standard", "option", "boolean", ... or "type N".
std::string ParameterTypeName(FFUInt32 type);

std::string InfoText(const host::PluginInfo& info, const std::vector<host::ParameterDescription>& parameters);

std::string InfoJson(const host::PluginInfo& info, const std::vector<host::ParameterDescription>& parameters);

// A JSON string literal, quotes included; control characters and bytes that are not valid
// UTF-8 are escaped so the output always parses.
std::string JsonString(const std::string& text);

}  // namespace ffhost
