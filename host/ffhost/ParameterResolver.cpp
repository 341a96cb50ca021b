/*
 * Resolves "--param NAME=VALUE" assignments against the plug-in's parameter descriptions and
 * applies them. ResolveParameter splits at the first '=' and looks the name up: exact internal
 * name first, then exact display name, then a match that ignores case and treats underscores as
 * spaces. It then hands the trimmed value to a resolver for the parameter's type (options,
 * switches or numbers), while text and file parameters take the value untrimmed. ResolveParameters
 * stops at the first bad assignment, and ApplyParameters sets nothing until every assignment has
 * resolved, so a command-line mistake leaves the instance untouched.
 */
#include "ParameterResolver.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "NumberText.h"
#include "Suggestions.h"

namespace ffhost {
namespace {

// Case and the underscore/space spelling do not matter in the relaxed match.
std::string Folded(const std::string& text) {
    std::string folded;
    // Underscores become spaces and letters become lower case: "Line_Width" and "line width" both
    // fold to "line width".
    for (unsigned char c : text) folded += c == '_' ? ' ' : static_cast<char>(std::tolower(c));
    return folded;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string Trimmed(const std::string& text) {
    // Only spaces and tabs are removed; an all-blank text gives an empty string.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

const host::ParameterDescription* FindByName(const std::vector<host::ParameterDescription>& parameters,
                                             const std::string& name) {
    // An exact internal name wins over an exact display name, even when the display name belongs
    // to another parameter.
    for (const auto& p : parameters) {
        if (p.internalName == name) return &p;
    }
    for (const auto& p : parameters) {
        if (p.displayName == name) return &p;
    }
    const host::ParameterDescription* relaxed = nullptr;
    for (const auto& p : parameters) {
        if (Folded(p.internalName) != Folded(name) && Folded(p.displayName) != Folded(name)) continue;
        // A second parameter that matches after folding makes the name ambiguous, so nothing is
        // found and the caller reports the name as unknown.
        if (relaxed && relaxed != &p) return nullptr;  // ambiguous without exact spelling
        relaxed = &p;
    }
    return relaxed;
}

std::string NameList(const std::vector<host::ParameterDescription>& parameters) {
    std::string list;
    for (const auto& p : parameters) list += (list.empty() ? "" : ", ") + p.internalName;
    return list;
}

std::string LabelList(const host::ParameterDescription& p) {
    std::string list;
    for (const auto& option : p.options) list += (list.empty() ? "" : ", ") + option.label;
    return list;
}

bool StartsIgnoringCase(const std::string& text, const std::string& start) {
    return text.size() >= start.size() && SameIgnoringCase(text.substr(0, start.size()), start);
}

// The labels that begin with `value`, ignoring case: "Alpha" finds "Alpha (OrvAlpha)".
std::vector<const host::ParameterOption*> OptionsStartingWith(const host::ParameterDescription& p,
                                                              const std::string& value) {
    std::vector<const host::ParameterOption*> found;
    for (const auto& option : p.options) {
        // An empty value matches no label instead of matching every one.
        if (!value.empty() && StartsIgnoringCase(option.label, value)) found.push_back(&option);
    }
    return found;
}

const host::ParameterOption* FindOption(const host::ParameterDescription& p, const std::string& value) {
    // Tried in order: the exact label, the label ignoring case, a unique label prefix, then the
    // value as a number compared as a float with each option's value.
    for (const auto& option : p.options) {
        if (option.label == value) return &option;
    }
    for (const auto& option : p.options) {
        if (SameIgnoringCase(option.label, value)) return &option;
    }
    const auto started = OptionsStartingWith(p, value);
    // A unique prefix wins before the number test, so "5" picks a label "50%" even if another
    // option's value is 5.
    if (started.size() == 1) return started.front();
    double number = 0.0;
    if (!ParseNumber(value, &number)) return nullptr;
    for (const auto& option : p.options) {
        if (static_cast<float>(number) == option.value) return &option;
    }
    return nullptr;
}

bool ResolveOption(const host::ParameterDescription& p, const std::string& value, ParameterSetting* setting,
                   std::string* error) {
    if (const host::ParameterOption* option = FindOption(p, value)) {
        setting->value = option->value;
        return true;
    }
    // Reached only after FindOption has failed; several labels starting with the value mean the
    // prefix was ambiguous, so only those labels are listed.
    const auto started = OptionsStartingWith(p, value);
    if (started.size() > 1) {
        std::string labels;
        for (const auto* option : started) labels += (labels.empty() ? "" : ", ") + option->label;
        *error = p.displayName + " option '" + value + "' could be any of " + labels + ": type more of it";
        return false;
    }
    *error = p.displayName + " has no option '" + value + "': choose one of " + LabelList(p);
    return false;
}

bool ResolveSwitch(const host::ParameterDescription& p, const std::string& value, ParameterSetting* setting,
                   std::string* error) {
    static const char* const kOn[] = {"1", "on", "true", "yes"};
    static const char* const kOff[] = {"0", "off", "false", "no"};
    const auto matches = [&value](const char* word) { return SameIgnoringCase(value, word); };
    if (std::any_of(std::begin(kOn), std::end(kOn), matches) ||
        std::any_of(std::begin(kOff), std::end(kOff), matches)) {
        // Matching ignores case, so "ON" and "Yes" both count; the second test decides between 1
        // and 0.
        setting->value = std::any_of(std::begin(kOn), std::end(kOn), matches) ? 1.0f : 0.0f;
        return true;
    }
    *error = p.displayName + " is a switch: use on or off (1 or 0), got '" + value + "'";
    return false;
}

bool ResolveNumber(const host::ParameterDescription& p, const std::string& value, ParameterSetting* setting,
                   std::string* error) {
    // Ordering the bounds keeps the range usable even when a description gives a minimum above its
    // maximum.
    const float low = std::min(p.minimum, p.maximum), high = std::max(p.minimum, p.maximum);
    double number = 0.0;
    // Testing finiteness after the float conversion also rejects numbers too large for a float,
    // such as 1e40, which become infinity.
    if (!ParseNumber(value, &number) || !std::isfinite(static_cast<float>(number))) {
        *error = p.displayName + " wants a number from " + FormatNumber(low) + " to " + FormatNumber(high) +
                 ", got '" + value + "'";
        return false;
    }
    const float v = static_cast<float>(number);
    // Both bounds are inclusive, and the comparison is made in float.
    if (v < low || v > high) {
        *error = p.displayName + " must be between " + FormatNumber(low) + " and " + FormatNumber(high) +
                 ", got " + value;
        return false;
    }
    setting->value = v;
    return true;
}

}  // namespace

bool ResolveParameter(const std::vector<host::ParameterDescription>& parameters,
                      const std::string& assignment, ParameterSetting* setting, std::string* error) {
    const std::size_t equals = assignment.find('=');
    // Splits at the first '=', so the value may itself contain '='; "=5" or a text with no '=' is
    // a usage error.
    const std::string name = Trimmed(assignment.substr(0, equals));
    if (equals == std::string::npos || name.empty()) {
        *error = "--param wants NAME=VALUE, such as --param Palette=Fire, got '" + assignment + "'";
        return false;
    }
    const std::string value = Trimmed(assignment.substr(equals + 1));
    const host::ParameterDescription* p = FindByName(parameters, name);
    if (!p) {
        std::vector<std::string> names;
        for (const host::ParameterDescription& parameter : parameters) names.push_back(parameter.displayName);
        // The suggestion is drawn from display names, while the listing that follows shows
        // internal names.
        const std::string suggestion = DidYouMean(name, names);
        *error = "unknown parameter '" + name + "': " + (suggestion.empty() ? "" : suggestion + " ") +
                 "the plug-in has " +
                 (parameters.empty() ? std::string("no parameters") : NameList(parameters)) +
                 " (display names with spaces work too)";
        return false;
    }
    *setting = ParameterSetting{};
    setting->index = p->index;
    setting->name = p->displayName;
    switch (p->type) {
        case ff::TypeText:
        case ff::TypeFile:
            setting->isText = true;
            // Text keeps the value untrimmed: "Title= hi " sets " hi ".
            setting->text = assignment.substr(equals + 1);
            return true;
        case ff::TypeOption: return ResolveOption(*p, value, setting, error);
        case ff::TypeBoolean:
        case ff::TypeEvent: return ResolveSwitch(*p, value, setting, error);
        case ff::TypeBuffer:
            *error = p->displayName + " is a buffer parameter, which cannot be set from the command line";
            return false;
        // Every remaining type, colour channels included, is read as a number and checked against
        // the range.
        default: return ResolveNumber(*p, value, setting, error);
    }
}

bool ResolveParameters(const std::vector<host::ParameterDescription>& parameters,
                       const std::vector<std::string>& assignments, std::vector<ParameterSetting>* settings,
                       std::string* error) {
    // Cleared first; on failure it holds the settings resolved before the bad assignment.
    settings->clear();
    for (const std::string& assignment : assignments) {
        ParameterSetting setting;
        if (!ResolveParameter(parameters, assignment, &setting, error)) return false;
        settings->push_back(setting);
    }
    return true;
}

bool ApplyParameters(host::PluginInstance& instance, const std::vector<std::string>& assignments, bool* usage,
                     std::string* error) {
    std::vector<ParameterSetting> settings;
    *usage = !ResolveParameters(instance.Parameters(), assignments, &settings, error);
    if (*usage) return false;
    // Applied in order, so a later setting for the same parameter overwrites an earlier one; the
    // first refusal stops the loop, and the settings applied before it stay applied.
    for (const ParameterSetting& setting : settings) {
        std::string refusal;
        const bool applied = setting.isText ? instance.SetParameterText(setting.index, setting.text, &refusal)
                                            : instance.SetParameter(setting.index, setting.value, &refusal);
        if (!applied) {
            *error = "the plug-in refused " + setting.name + ": " + refusal;
            return false;
        }
    }
    return true;
}

}  // namespace ffhost
