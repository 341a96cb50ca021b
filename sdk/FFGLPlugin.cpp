#include "FFGLPlugin.h"

#include <cstdio>
#include <cstring>

bool CFFGLPlugin::SetFloatParameter(FFUInt32 index, float value) {
    ffglqs::Param* param = GetParam(index);
    return param != nullptr && !ffglqs::IsTextType(param->GetType()) && param->SetValue(value);
}

bool CFFGLPlugin::SetTextParameter(FFUInt32 index, const char* text) {
    auto* param = dynamic_cast<ffglqs::ParamText*>(GetParam(index));
    if (param == nullptr) return false;
    param->SetText(text != nullptr ? text : "");
    return true;
}

bool CFFGLPlugin::GetFloatParameter(FFUInt32 index, float* value) const {
    const ffglqs::Param* param = GetParam(index);
    if (param == nullptr || value == nullptr || ffglqs::IsTextType(param->GetType())) return false;
    *value = param->GetValue();
    return true;
}

const char* CFFGLPlugin::GetTextParameter(FFUInt32 index) const {
    const auto* param = dynamic_cast<const ffglqs::ParamText*>(GetParam(index));
    return param != nullptr ? param->GetText().c_str() : nullptr;
}

const char* CFFGLPlugin::GetParameterDisplay(FFUInt32 index) const {
    const ffglqs::Param* param = GetParam(index);
    if (param == nullptr || ffglqs::IsTextType(param->GetType())) return nullptr;
    // snprintf keeps the text and its terminating zero inside the 16 bytes.
    std::snprintf(displayText_, sizeof(displayText_), "%f", static_cast<double>(param->GetValue()));
    return displayText_;
}

void CFFGLPlugin::SetHostInfo(const char* name, const char* version) {
    hostName_ = name != nullptr ? name : "";
    hostVersion_ = version != nullptr ? version : "";
}

FFUInt32 CFFGLPlugin::GetInputStatus(FFUInt32 index) const {
    return index < static_cast<FFUInt32>(GetMaxInputs()) ? 1u : FF_FAIL;
}

FFResult CFFGLPlugin::Connect() {
    connected_ = true;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::Disconnect() {
    connected_ = false;
    return FF_SUCCESS;
}
