/*
 * Helpers for reading what a plug-in hands back through the FFGL ABI. TextFromPlugin copies a C
 * string the plug-in owns without reading past a bound. FunctionCodeName turns a function code
 * into a fixed label for messages.
 */
#include "FFGLValues.h"

namespace host {

std::string TextFromPlugin(const void* text, std::size_t maxLength) {
    // A null pointer gives an empty string, not a failure.
    if (!text) return {};
    const char* characters = static_cast<const char*>(text);
    // The scan stops at the terminator or at `maxLength`. A text with no terminator in its first
    // 4096 bytes comes back as exactly those 4096 bytes, and no byte beyond them is read.
    std::size_t length = 0;
    while (length < maxLength && characters[length] != '\0') ++length;
    return std::string(characters, length);
}

// Returns string literals with static storage, so the caller may keep the pointer for as long as
// it likes. Each label repeats the code's number, so a message such as one for ff::ProcessOpenGL
// reads "code 17 (process OpenGL)".
const char* FunctionCodeName(FFUInt32 code) {
    switch (code) {
        case ff::GetInfo: return "code 0 (get info)";
        case ff::Deinitialise: return "code 2 (deinitialise)";
        case ff::GetNumParameters: return "code 4 (number of parameters)";
        case ff::GetParameterName: return "code 5 (parameter name)";
        case ff::GetParameterDefault: return "code 6 (parameter default)";
        case ff::GetParameterDisplay: return "code 7 (parameter display text)";
        case ff::SetParameter: return "code 8 (set parameter)";
        case ff::GetParameter: return "code 9 (get parameter)";
        case ff::GetPluginCaps: return "code 10 (plug-in capability)";
        case ff::GetExtendedInfo: return "code 13 (extended info)";
        case ff::GetParameterType: return "code 15 (parameter type)";
        case ff::GetInputStatus: return "code 16 (input status)";
        case ff::ProcessOpenGL: return "code 17 (process OpenGL)";
        case ff::InstantiateGL: return "code 18 (instantiate GL)";
        case ff::DeinstantiateGL: return "code 19 (de-instantiate GL)";
        case ff::SetTime: return "code 20 (set time)";
        case ff::Connect: return "code 21 (connect)";
        case ff::Disconnect: return "code 22 (disconnect)";
        case ff::Resize: return "code 23 (resize)";
        case ff::GetNumParameterElements: return "code 31 (number of parameter elements)";
        case ff::GetPluginShortName: return "code 33 (plug-in short name)";
        case ff::InitialiseV2: return "code 34 (initialise)";
        case ff::GetParameterElementName: return "code 35 (parameter element name)";
        case ff::GetParameterElementValue: return "code 36 (parameter element value)";
        case ff::SetBeatInfo: return "code 38 (set beat info)";
        case ff::SetHostInfo: return "code 39 (set host info)";
        case ff::GetRange: return "code 41 (get range)";
        case ff::GetThumbnail: return "code 42 (get thumbnail)";
        case ff::GetParameterEvents: return "code 46 (parameter events)";
        case ff::GetParameterDisplayName: return "code 51 (parameter display name)";
        // A code with no case here, including any code a later ABI adds, gets a generic label
        // rather than null. Callers can therefore format the result without checking it.
        default: return "an FFGL call";
    }
}

}  // namespace host
