// What `ffhost info` prints: the plug-in's identity, inputs and thumbnail, and its parameters
// with what each shows (code 7), as a table for people or as one JSON object for scripts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PluginDescription.h"

namespace ffhost {

// "effect", "source", "mixer", or "type N" for anything else.
std::string PluginTypeName(FFUInt32 type);

// "standard", "option", "boolean", ... or "type N".
std::string ParameterTypeName(FFUInt32 type);

// What `info` learns beside what loading told it: from a live instance and from code 42.
struct InfoExtras {
    std::vector<std::string> displayTexts;  // code 7 of each parameter; empty without an instance
    std::uint32_t thumbnailWidth = 0;       // 0 when the plug-in has no thumbnail
    std::uint32_t thumbnailHeight = 0;
};

std::string InfoText(const host::PluginInfo& info, const std::vector<host::ParameterDescription>& parameters,
                     const InfoExtras& extras = {});

std::string InfoJson(const host::PluginInfo& info, const std::vector<host::ParameterDescription>& parameters,
                     const InfoExtras& extras = {});

// A JSON string literal, quotes included; control characters and bytes that are not valid
// UTF-8 are escaped so the output always parses.
std::string JsonString(const std::string& text);

}  // namespace ffhost
