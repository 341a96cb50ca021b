// What a host learns about a plug-in when it loads it: identity and parameters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FFGLTypes.h"

namespace host {

// The most input textures a host here sends in one frame.
constexpr std::uint32_t kMaxInputs = 4;

struct PluginInfo {
    FFUInt32 apiMajor = 0;
    FFUInt32 apiMinor = 0;
    std::string uniqueId;  // up to 4 characters
    std::string name;      // up to 16 characters
    FFUInt32 type = 0;     // ff::PluginType
    FFUInt32 pluginMajor = 0;
    FFUInt32 pluginMinor = 0;
    std::string description;
    std::string about;
    std::string shortName;  // code 33, empty when the plug-in gives none
    // Code 10's minimum and maximum input frames; -1 when the plug-in does not say.
    int minimumInputs = -1;
    int maximumInputs = -1;

    // How many input textures a host sends each frame: none to a source, two to a mixer, one to
    // an effect, moved into the range the plug-in reports.
    std::uint32_t InputCount() const;
};

struct ParameterOption {
    std::string label;
    float value = 0;
};

struct ParameterDescription {
    FFUInt32 index = 0;
    std::string internalName;
    std::string displayName;  // the internal name when the plug-in gives none
    FFUInt32 type = 0;        // ff::ParamType
    float defaultValue = 0;   // for text and file parameters see defaultText
    std::string defaultText;
    float minimum = 0;
    float maximum = 1;
    std::vector<ParameterOption> options;  // option parameters only

    bool IsText() const { return type == ff::TypeText || type == ff::TypeFile; }
};

}  // namespace host
