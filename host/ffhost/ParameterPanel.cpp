// The ImGui widgets of the parameter panel.
#include "ParameterPanel.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "FFGLValues.h"

namespace ffhost {
namespace {

// Size of the buffer DrawText hands to ImGui::InputText, terminator included, so only the first
// 1023 bytes of a longer text can be seen and edited.
constexpr std::size_t kTextCapacity = 1024;
// FFGL's display text: at most 16 bytes.
constexpr std::size_t kDisplayTextBytes = 16;

// The value starts at the default, so the default stands wherever GetParameter writes nothing; a
// NaN or infinite reading also falls back to it, and the error text is dropped.
float CurrentValue(const host::PluginInstance& instance, const host::ParameterDescription& parameter) {
    float value = parameter.defaultValue;
    std::string ignored;
    instance.GetParameter(parameter.index, &value, &ignored);
    return std::isfinite(value) ? value : parameter.defaultValue;
}

// A refusal overwrites `status` with the plug-in's reason; a success leaves `status` as it was, so
// an earlier message stays until another refusal replaces it.
void Set(host::PluginInstance& instance, FFUInt32 index, float value, std::string* status) {
    std::string error;
    if (!instance.SetParameter(index, value, &error)) *status = error;
}

// Asks the plug-in for the parameter's display text through its raw call and reads at most
// kDisplayTextBytes bytes of what it returns.
std::string DisplayText(const host::PluginInstance& instance, FFUInt32 index) {
    return host::TextFromPlugin(
        host::PointerOf(instance.Call(ff::GetParameterDisplay, host::MixedUInt(index))), kDisplayTextBytes);
}

bool ResetButton(const host::ParameterDescription& parameter) {
    // Puts the button on the label's line, one frame height before the right edge of the content
    // region.
    ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - ImGui::GetFrameHeight());
    // Every reset button has the same "R" label, so it needs an ID of its own.
    ImGui::PushID(static_cast<int>(parameter.index));
    const bool pressed = ImGui::SmallButton("R");
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("back to the default");
    ImGui::PopID();
    return pressed;
}

void ResetOne(host::PluginInstance& instance, const host::ParameterDescription& parameter,
              std::string* status) {
    std::string error;
    // Parameters that IsText reports go back to their defaultText; all others go back to
    // defaultValue.
    const bool done = parameter.IsText()
                          ? instance.SetParameterText(parameter.index, parameter.defaultText, &error)
                          : instance.SetParameter(parameter.index, parameter.defaultValue, &error);
    if (!done) *status = error;
}

// The option whose value is nearest the current one.
int OptionIndex(const host::ParameterDescription& parameter, float value) {
    // Starts at option 0 and moves only on a strictly smaller distance, so a tie keeps the earlier
    // option: with value 0.5 and options 0 and 1, option 0 is chosen. Callers must not pass an
    // option list that is empty.
    int best = 0;
    for (std::size_t i = 1; i < parameter.options.size(); ++i) {
        if (std::fabs(parameter.options[i].value - value) < std::fabs(parameter.options[best].value - value))
            best = static_cast<int>(i);
    }
    return best;
}

bool IsType(const std::vector<host::ParameterDescription>& parameters, std::size_t index, FFUInt32 type) {
    // The bounds check lets DrawColour look ahead past the last parameter without reading out of
    // range.
    return index < parameters.size() && parameters[index].type == type;
}

}  // namespace

void ParameterPanel::Draw(host::PluginInstance& instance, std::string* status) {
    const std::vector<host::ParameterDescription>& parameters = instance.Parameters();
    // Advances by what DrawOne returns: 3 or 4 after a colour run drawn as one picker, so those
    // parameters are not drawn again, otherwise 1.
    for (std::size_t index = 0; index < parameters.size();) index += DrawOne(instance, index, status);
}

std::size_t ParameterPanel::DrawOne(host::PluginInstance& instance, std::size_t index, std::string* status) {
    const host::ParameterDescription& parameter = instance.Parameters()[index];
    // Red and hue parameters go to DrawColour before any ID is pushed here, since DrawColour
    // pushes its own.
    if (parameter.type == ff::TypeRed || parameter.type == ff::TypeHue)
        return DrawColour(instance, index, status);
    ImGui::PushID(static_cast<int>(index));
    const char* label = parameter.displayName.c_str();
    const float value = CurrentValue(instance, parameter);
    ImGui::TextUnformatted(label);
    // Events and text-like parameters show no display text next to their label.
    if (!parameter.IsText() && parameter.type != ff::TypeEvent) {
        ImGui::SameLine();
        ImGui::TextDisabled("%s", DisplayText(instance, parameter.index).c_str());
    }
    if (ResetButton(parameter)) ResetOne(instance, parameter, status);
    ImGui::SetNextItemWidth(-1.0f);
    switch (parameter.type) {
        case ff::TypeBoolean: {
            // Anything at or above 0.5 shows as checked, and toggling the box writes exactly 1 or
            // 0.
            bool on = value >= 0.5f;
            if (ImGui::Checkbox("##value", &on)) Set(instance, parameter.index, on ? 1.0f : 0.0f, status);
            break;
        }
        case ff::TypeEvent:
            if (ImGui::Button("trigger")) {
                Set(instance, parameter.index, 1.0f, status);
                // The event stays at 1 until ReleaseEvents sets it back to 0 after the frame.
                pressedEvents_.push_back(parameter.index);
            }
            break;
        case ff::TypeOption: {
            // An option parameter without options gets only its label and reset button.
            if (parameter.options.empty()) break;
            const int current = OptionIndex(parameter, value);
            if (ImGui::BeginCombo("##value", parameter.options[current].label.c_str())) {
                for (std::size_t i = 0; i < parameter.options.size(); ++i) {
                    if (ImGui::Selectable(parameter.options[i].label.c_str(), int(i) == current))
                        Set(instance, parameter.index, parameter.options[i].value, status);
                }
                ImGui::EndCombo();
            }
            break;
        }
        case ff::TypeInteger: {
            // The current value is rounded (2.5 shows as 3), and the range is pulled inward to
            // whole numbers: a minimum of 0.5 and a maximum of 9.7 give a slider from 1 to 9.
            int whole = static_cast<int>(std::lround(value));
            if (ImGui::SliderInt("##value", &whole, static_cast<int>(std::ceil(parameter.minimum)),
                                 static_cast<int>(std::floor(parameter.maximum))))
                Set(instance, parameter.index, static_cast<float>(whole), status);
            break;
        }
        case ff::TypeText:
        case ff::TypeFile: DrawText(instance, parameter, status); break;
        default: {
            // Every other type gets a float slider over minimum to maximum, and the plug-in is
            // told only when the slider reports a change.
            float moved = value;
            if (ImGui::SliderFloat("##value", &moved, parameter.minimum, parameter.maximum, "%.3f"))
                Set(instance, parameter.index, moved, status);
        }
    }
    ImGui::PopID();
    return 1;
}

void ParameterPanel::DrawText(host::PluginInstance& instance, const host::ParameterDescription& parameter,
                              std::string* status) {
    std::string text;
    std::string error;
    // The buffer is rebuilt from the plug-in's text on every frame, and only Enter sends the
    // edited text back.
    instance.GetParameterText(parameter.index, &text, &error);
    textBuffer_.assign(kTextCapacity, '\0');
    // Copies at most kTextCapacity - 1 bytes, so the last byte stays zero as the terminator.
    std::copy_n(text.begin(), std::min(text.size(), kTextCapacity - 1), textBuffer_.begin());
    if (ImGui::InputText("##value", textBuffer_.data(), textBuffer_.size(),
                         ImGuiInputTextFlags_EnterReturnsTrue) &&
        !instance.SetParameterText(parameter.index, textBuffer_.data(), &error)) {
        *status = error;
    }
}

// A run of red, green, blue (and alpha) or hue, saturation, brightness (and alpha) parameters is
// one colour; a lone one of them gets a slider.
std::size_t ParameterPanel::DrawColour(host::PluginInstance& instance, std::size_t index,
                                       std::string* status) {
    const std::vector<host::ParameterDescription>& parameters = instance.Parameters();
    // Hue starts a hue/saturation/brightness run; red starts a red/green/blue run.
    const bool hsv = parameters[index].type == ff::TypeHue;
    const FFUInt32 second = hsv ? ff::TypeSaturation : ff::TypeGreen;
    const FFUInt32 third = hsv ? ff::TypeBrightness : ff::TypeBlue;
    // A run needs the next two parameters to have the matching types in order. Red followed by
    // Blue gets a plain slider and counts 1, and the Blue is then drawn on its own.
    if (!IsType(parameters, index + 1, second) || !IsType(parameters, index + 2, third)) {
        ImGui::PushID(static_cast<int>(index));
        const host::ParameterDescription& parameter = parameters[index];
        float value = CurrentValue(instance, parameter);
        ImGui::TextUnformatted(parameter.displayName.c_str());
        if (ResetButton(parameter)) ResetOne(instance, parameter, status);
        ImGui::SetNextItemWidth(-1.0f);
        if (ImGui::SliderFloat("##value", &value, parameter.minimum, parameter.maximum, "%.3f"))
            Set(instance, parameter.index, value, status);
        ImGui::PopID();
        return 1;
    }
    // An alpha parameter in fourth place joins the run; otherwise the alpha slot keeps 1 and is
    // never sent.
    const std::size_t count = IsType(parameters, index + 3, ff::TypeAlpha) ? 4 : 3;
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 0; i < count; ++i) channels[i] = CurrentValue(instance, parameters[index + i]);
    ImGui::PushID(static_cast<int>(index));
    ImGui::TextUnformatted(parameters[index].displayName.c_str());
    // The run's single reset button puts every channel back to its default.
    if (ResetButton(parameters[index])) {
        for (std::size_t i = 0; i < count; ++i) ResetOne(instance, parameters[index + i], status);
    }
    ImGui::SetNextItemWidth(-1.0f);
    // For a hue run, the picker takes and shows HSV, so the channels stay hue, saturation and
    // brightness as the plug-in stores them.
    const ImGuiColorEditFlags flags =
        (hsv ? ImGuiColorEditFlags_InputHSV | ImGuiColorEditFlags_DisplayHSV : 0) | ImGuiColorEditFlags_Float;
    const bool changed = count == 4 ? ImGui::ColorEdit4("##value", channels, flags)
                                    : ImGui::ColorEdit3("##value", channels, flags);
    if (changed) {
        // Any change writes every channel of the run, including channels that were not moved.
        for (std::size_t i = 0; i < count; ++i)
            Set(instance, parameters[index + i].index, channels[i], status);
    }
    ImGui::PopID();
    return count;
}

void ParameterPanel::ReleaseEvents(host::PluginInstance& instance) {
    std::string ignored;
    // Refusals are dropped here, since there is no status to report them in.
    for (FFUInt32 index : pressedEvents_) Set(instance, index, 0.0f, &ignored);
    pressedEvents_.clear();
}

void ParameterPanel::ResetAll(host::PluginInstance& instance, std::string* status) {
    // Resets the parameters in order; because each refusal overwrites `status`, only the last one
    // is left to read.
    for (const host::ParameterDescription& parameter : instance.Parameters())
        ResetOne(instance, parameter, status);
}

}  // namespace ffhost
