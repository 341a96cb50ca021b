/*
 * Implements parameter access, event handoff and host-state setters for one instance. Every
 * parameter value is read or written under valuesMutex_, while each index lookup through GetParam
 * happens before the lock is taken. Text and display answers are copied into a per-thread buffer,
 * so the returned pointer stays valid after the lock is released. SnapshotValues fills the copy a
 * frame reads, and ReleaseEvents takes that same copy so it clears only the presses the frame saw.
 */
#include "FFGLPlugin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

bool CFFGLPlugin::SetFloatParameter(FFUInt32 index, float value) {
    ffglqs::Param* param = GetParam(index);
    if (param == nullptr || ffglqs::IsTextType(param->GetType())) return false;
    const std::lock_guard<std::mutex> lock(valuesMutex_);
    return param->SetValue(value);
}

bool CFFGLPlugin::SetTextParameter(FFUInt32 index, const char* text) {
    // The cast checks index and kind at once: an out-of-range index or a non-text parameter gives
    // null.
    auto* param = dynamic_cast<ffglqs::ParamText*>(GetParam(index));
    if (param == nullptr) return false;
    // Null from the host becomes empty text.
    std::string copy = text != nullptr ? text : "";
    const std::lock_guard<std::mutex> lock(valuesMutex_);
    param->SetText(std::move(copy));
    return true;
}

bool CFFGLPlugin::GetFloatParameter(FFUInt32 index, float* value) const {
    const ffglqs::Param* param = GetParam(index);
    if (param == nullptr || value == nullptr || ffglqs::IsTextType(param->GetType())) return false;
    const std::lock_guard<std::mutex> lock(valuesMutex_);
    *value = param->GetValue();
    return true;
}

const char* CFFGLPlugin::GetTextParameter(FFUInt32 index) const {
    const auto* param = dynamic_cast<const ffglqs::ParamText*>(GetParam(index));
    if (param == nullptr) return nullptr;
    const std::lock_guard<std::mutex> lock(valuesMutex_);
    // Both callers of AnswersOfThisThread hold valuesMutex_, which also serializes access to
    // answers_.
    std::string& answer = AnswersOfThisThread().text;
    answer = param->GetText();
    return answer.c_str();
}

const char* CFFGLPlugin::GetParameterDisplay(FFUInt32 index) const {
    const ffglqs::Param* param = GetParam(index);
    if (param == nullptr || ffglqs::IsTextType(param->GetType())) return nullptr;
    const std::lock_guard<std::mutex> lock(valuesMutex_);
    // 0.5 gives "0.500000"; longer output, such as for 1e20, is cut to 15 characters.
    char* display = AnswersOfThisThread().display;
    // snprintf keeps the text and its terminating zero inside the 16 bytes.
    std::snprintf(display, sizeof(ThreadAnswers::display), "%f", static_cast<double>(param->GetValue()));
    return display;
}

bool CFFGLPlugin::SetOptionValue(FFUInt32 index, FFUInt32 element, float value) {
    auto* option = dynamic_cast<ffglqs::ParamOption*>(GetParam(index));
    if (option == nullptr) return false;
    const std::lock_guard<std::mutex> lock(valuesMutex_);
    return option->SetOptionValue(element, value);
}

FFUInt32 CFFGLPlugin::CountPendingEvents() const {
    const std::lock_guard<std::mutex> lock(valuesMutex_);
    const auto& params = GetParams();
    // Counts parameters, not flags: a parameter with several flags set counts once.
    return static_cast<FFUInt32>(std::count_if(params.begin(), params.end(),
                                               [](const auto& p) { return p->GetPendingEvents() != 0; }));
}

FFUInt32 CFFGLPlugin::TakePendingEvents(ParamEventStruct* events, FFUInt32 capacity) {
    const std::lock_guard<std::mutex> lock(valuesMutex_);
    const auto& params = GetParams();
    FFUInt32 written = 0;
    // Stops once the host's array is full; parameters not reached keep their events for a later
    // call.
    for (FFUInt32 i = 0; i < params.size() && written < capacity; ++i) {
        if (params[i]->GetPendingEvents() == 0) continue;
        events[written++] = {i, params[i]->GetPendingEvents()};
        params[i]->ClearEvents();
    }
    return written;
}

void CFFGLPlugin::SnapshotValues(std::vector<float>& values) const {
    const auto& params = GetParams();
    values.resize(params.size());
    const std::lock_guard<std::mutex> lock(valuesMutex_);
    for (std::size_t i = 0; i < params.size(); ++i) values[i] = params[i]->GetValue();
}

void CFFGLPlugin::ReleaseEvents(const std::vector<float>& seen) {
    const auto& params = GetParams();
    const std::lock_guard<std::mutex> lock(valuesMutex_);
    // Bounded by both sizes, so a shorter vector releases only the parameters it covers.
    for (std::size_t i = 0; i < params.size() && i < seen.size(); ++i) {
        // A press that arrived during the frame was not seen by it: it stays for the next one.
        if (params[i]->GetType() == ff::TypeEvent && seen[i] != 0.0f) params[i]->SetValue(0.0f);
    }
}

CFFGLPlugin::ThreadAnswers& CFFGLPlugin::AnswersOfThisThread() const {
    return answers_[std::this_thread::get_id()];
}

void CFFGLPlugin::SetHostInfo(const char* name, const char* version) {
    hostName_ = name != nullptr ? name : "";
    hostVersion_ = version != nullptr ? version : "";
}

FFUInt32 CFFGLPlugin::GetInputStatus(FFUInt32 index) const {
    // With GetMaxInputs 2, indices 0 and 1 answer 1 and index 2 answers FF_FAIL.
    return index < static_cast<FFUInt32>(GetMaxInputs()) ? 1u : FF_FAIL;
}

FFResult CFFGLPlugin::Connect() {
    // Only records the flag, which the dispatch reads at de-instantiation to decide whether to
    // disconnect first.
    connected_ = true;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::Disconnect() {
    connected_ = false;
    return FF_SUCCESS;
}
