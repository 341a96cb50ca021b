// The parameter panel of `ffhost play`, built each frame from what the plug-in says about its
// parameters: sliders with their ranges, option lists, checkboxes, text fields, event buttons and
// colour pickers for red/green/blue or hue/saturation/brightness runs, each with its display text
// (code 7) and a button back to its default. Changes go straight to the instance, so the next
// frame shows them. Call between PlayWindow::BeginFrame and Present.
#pragma once

#include <string>
#include <vector>

#include "PluginInstance.h"

namespace ffhost {

class ParameterPanel {
public:
    // Draws the widgets of every parameter of `instance`; a refused change is said in `status`.
    void Draw(host::PluginInstance& instance, std::string* status);

    // Event parameters are pressed for one frame: call after each frame to let them go.
    void ReleaseEvents(host::PluginInstance& instance);

    // Puts every parameter back to its default.
    static void ResetAll(host::PluginInstance& instance, std::string* status);

private:
    // Draws the parameter at `index` and any that join it in one colour picker; returns how many
    // parameters it drew.
    std::size_t DrawOne(host::PluginInstance& instance, std::size_t index, std::string* status);
    void DrawText(host::PluginInstance& instance, const host::ParameterDescription& parameter,
                  std::string* status);
    std::size_t DrawColour(host::PluginInstance& instance, std::size_t index, std::string* status);

    std::vector<FFUInt32> pressedEvents_;
    std::vector<char> textBuffer_;
};

}  // namespace ffhost
