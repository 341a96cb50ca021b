/*
 * Turns a loaded plug-in's description and parameter list into either an aligned text table for
 * people or one JSON object for scripts. InfoText and InfoJson share the helpers in the unnamed
 * namespace: DefaultText and RangeText decide what a parameter shows, and JsonString escapes every
 * string that enters the JSON, using Utf8SequenceLength to keep valid multi-byte characters whole.
 * InfoExtras supplies display texts matched to parameters by position, plus the thumbnail size; a
 * shorter or empty displayTexts list leaves the remaining parameters without one.
 */
#include "InfoPrinter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "NumberText.h"

namespace ffhost {
namespace {

// Text parameters show their default in quotes. Other parameters show the label of the first
// option whose value equals the default exactly, so label "Soft" with value 2 and default 2 gives
// "Soft (2)". Failing that, they show the bare number.
std::string DefaultText(const host::ParameterDescription& p) {
    if (p.IsText()) return "\"" + p.defaultText + "\"";
    for (const auto& option : p.options) {
        if (option.value == p.defaultValue) return option.label + " (" + FormatNumber(option.value) + ")";
    }
    return FormatNumber(p.defaultValue);
}

// Option parameters list every label=value pair, separated by commas. Booleans, events and text
// give an empty string, which InfoJson also uses to decide whether to write min and max. Every
// other type gives "minimum to maximum".
std::string RangeText(const host::ParameterDescription& p) {
    if (p.type == ff::TypeOption) {
        std::string list;
        for (const auto& option : p.options) {
            list += (list.empty() ? "" : ", ") + option.label + "=" + FormatNumber(option.value);
        }
        return list;
    }
    if (p.IsText() || p.type == ff::TypeBoolean || p.type == ff::TypeEvent) return "";
    return FormatNumber(p.minimum) + " to " + FormatNumber(p.maximum);
}

// Pads to `width` columns, but text that is already as wide or wider gets a single trailing space
// so columns never touch: for width 4, "12" becomes "12  " and "12345" becomes "12345 ".
std::string Padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// Finite floats as JSON numbers; anything else as null, which JSON can carry.
std::string JsonNumber(float value) { return std::isfinite(value) ? FormatNumber(value) : "null"; }

// Returns how many bytes the UTF-8 character at `at` spans, judged from its lead byte. It returns
// 0 when the lead byte cannot start a sequence, the sequence would run past the end, or a
// following byte is not a continuation byte (top bits 10). For the bytes C3 A9 it returns 2.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4  ? 4
                               : lead >= 0xE0                ? 3
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                                                             : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

// Starts with the count the host sends (InputCount), or "none" for 0, then adds what the plug-in
// said about its limits; a negative count means it said nothing. A sent count of 1 with minimum -1
// and maximum 2 gives "1 (code 10: minimum not said, maximum 2)".
std::string InputsText(const host::PluginInfo& info) {
    const std::uint32_t sent = info.InputCount();
    std::string text = sent == 0 ? "none" : std::to_string(sent);
    if (info.minimumInputs < 0 && info.maximumInputs < 0)
        return text + " (code 10 does not say; by the plug-in's type)";
    const auto said = [](int count) { return count < 0 ? std::string("not said") : std::to_string(count); };
    return text + " (code 10: minimum " + said(info.minimumInputs) + ", maximum " + said(info.maximumInputs) +
           ")";
}

// A negative count means not said and becomes JSON null.
std::string JsonCount(int count) { return count < 0 ? "null" : std::to_string(count); }

// Display texts are matched by position in the parameter list, not by the parameter's index; a
// missing entry shows as empty.
std::string ShownText(const InfoExtras& extras, std::size_t index) {
    return index < extras.displayTexts.size() ? extras.displayTexts[index] : std::string();
}

}  // namespace

std::string PluginTypeName(FFUInt32 type) {
    switch (type) {
        case ff::TypeEffect: return "effect";
        case ff::TypeSource: return "source";
        case ff::TypeMixer: return "mixer";
        default: return "type " + std::to_string(type);
    }
}

std::string ParameterTypeName(FFUInt32 type) {
    switch (type) {
        case ff::TypeBoolean: return "boolean";
        case ff::TypeEvent: return "event";
        case ff::TypeRed: return "red";
        case ff::TypeGreen: return "green";
        case ff::TypeBlue: return "blue";
        case ff::TypeXPos: return "x position";
        case ff::TypeYPos: return "y position";
        case ff::TypeStandard: return "standard";
        case ff::TypeOption: return "option";
        case ff::TypeBuffer: return "buffer";
        case ff::TypeInteger: return "integer";
        case ff::TypeFile: return "file";
        case ff::TypeText: return "text";
        case ff::TypeHue: return "hue";
        case ff::TypeSaturation: return "saturation";
        case ff::TypeBrightness: return "brightness";
        case ff::TypeAlpha: return "alpha";
        default: return "type " + std::to_string(type);
    }
}

std::string InfoText(const host::PluginInfo& info, const std::vector<host::ParameterDescription>& parameters,
                     const InfoExtras& extras) {
    std::string text = info.name + " (ID " + info.uniqueId + ")\n";
    text += "  type " + PluginTypeName(info.type) + ", FFGL API " + std::to_string(info.apiMajor) + "." +
            std::to_string(info.apiMinor) + ", plug-in version " + std::to_string(info.pluginMajor) + "." +
            std::to_string(info.pluginMinor) + "\n";
    // The identity and type lines always appear; description, about and short name are left out
    // when empty.
    if (!info.description.empty()) text += "  description: " + info.description + "\n";
    if (!info.about.empty()) text += "  about: " + info.about + "\n";
    if (!info.shortName.empty()) text += "  short name: " + info.shortName + "\n";
    text += "  inputs: " + InputsText(info) + "\n";
    // A zero width counts as no thumbnail, whatever the height.
    text += "  thumbnail: " +
            (extras.thumbnailWidth
                 ? std::to_string(extras.thumbnailWidth) + "x" + std::to_string(extras.thumbnailHeight) +
                       " (--thumbnail FILE.png writes it)"
                 : std::string("none")) +
            "\n";
    text +=
        std::to_string(parameters.size()) + (parameters.size() == 1 ? " parameter" : " parameters") + "\n";
    // Each column starts at its header's width and grows to its longest entry plus two spaces, so
    // the header and every row line up. The type column stays at 12, and a longer type name pushes
    // the following columns over by Padded's single space.
    std::size_t nameWidth = 14, displayWidth = 14, defaultWidth = 9, shownWidth = 7;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const auto& p = parameters[i];
        nameWidth = std::max(nameWidth, p.internalName.size() + 2);
        displayWidth = std::max(displayWidth, p.displayName.size() + 2);
        defaultWidth = std::max(defaultWidth, DefaultText(p).size() + 2);
        shownWidth = std::max(shownWidth, ShownText(extras, i).size() + 2);
    }
    text += "  " + Padded("#", 4) + Padded("name", nameWidth) + Padded("display name", displayWidth) +
            Padded("type", 12) + Padded("default", defaultWidth) + Padded("shows", shownWidth) +
            "range or options\n";
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const auto& p = parameters[i];
        std::string line = "  " + Padded(std::to_string(p.index), 4) + Padded(p.internalName, nameWidth) +
                           Padded(p.displayName, displayWidth) + Padded(ParameterTypeName(p.type), 12) +
                           Padded(DefaultText(p), defaultWidth) + Padded(ShownText(extras, i), shownWidth) +
                           RangeText(p);
        // Rows whose last columns are empty would otherwise end in padding. The row always holds
        // the index digits, so find_last_not_of never returns npos here.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    return text;
}

// Writes the keys in a fixed order, one parameter per line. Every string goes through JsonString
// and every float through JsonNumber, so non-finite values print as null.
std::string InfoJson(const host::PluginInfo& info, const std::vector<host::ParameterDescription>& parameters,
                     const InfoExtras& extras) {
    std::string json = "{\n";
    json += "  \"id\": " + JsonString(info.uniqueId) + ",\n";
    json += "  \"name\": " + JsonString(info.name) + ",\n";
    json += "  \"type\": " + JsonString(PluginTypeName(info.type)) + ",\n";
    json += "  \"apiVersion\": " +
            JsonString(std::to_string(info.apiMajor) + "." + std::to_string(info.apiMinor)) + ",\n";
    json += "  \"pluginVersion\": " +
            JsonString(std::to_string(info.pluginMajor) + "." + std::to_string(info.pluginMinor)) + ",\n";
    json += "  \"description\": " + JsonString(info.description) + ",\n";
    json += "  \"about\": " + JsonString(info.about) + ",\n";
    json += "  \"shortName\": " + JsonString(info.shortName) + ",\n";
    json += "  \"inputs\": {\"minimum\": " + JsonCount(info.minimumInputs) +
            ", \"maximum\": " + JsonCount(info.maximumInputs) +
            ", \"sent\": " + std::to_string(info.InputCount()) + "},\n";
    json += "  \"thumbnail\": " +
            (extras.thumbnailWidth ? "{\"width\": " + std::to_string(extras.thumbnailWidth) +
                                         ", \"height\": " + std::to_string(extras.thumbnailHeight) + "}"
                                   : std::string("null")) +
            ",\n";
    json += "  \"parameters\": [";
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const auto& p = parameters[i];
        json += std::string(i ? "," : "") + "\n    {\"index\": " + std::to_string(p.index) +
                ", \"name\": " + JsonString(p.internalName) +
                ", \"displayName\": " + JsonString(p.displayName) +
                ", \"type\": " + JsonString(ParameterTypeName(p.type)) +
                ", \"typeCode\": " + std::to_string(p.type);
        // displayText is written only for parameters that have an entry, so readers must treat it
        // as optional.
        if (i < extras.displayTexts.size())
            json += ", \"displayText\": " + JsonString(extras.displayTexts[i]);
        if (p.IsText()) {
            json += ", \"default\": " + JsonString(p.defaultText);
        } else {
            json += ", \"default\": " + JsonNumber(p.defaultValue);
        }
        // min and max appear only for types that RangeText gives a numeric range, so not for text,
        // boolean or event; option parameters list their choices instead.
        if (!RangeText(p).empty() && p.type != ff::TypeOption) {
            json += ", \"min\": " + JsonNumber(p.minimum) + ", \"max\": " + JsonNumber(p.maximum);
        }
        if (p.type == ff::TypeOption) {
            json += ", \"options\": [";
            for (std::size_t o = 0; o < p.options.size(); ++o) {
                json += std::string(o ? ", " : "") + "{\"label\": " + JsonString(p.options[o].label) +
                        ", \"value\": " + JsonNumber(p.options[o].value) + "}";
            }
            json += "]";
        }
        json += "}";
    }
    // An empty list closes as [] on the same line; a non-empty one closes on its own indented
    // line.
    json += parameters.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return json;
}

std::string JsonString(const std::string& text) {
    std::string json = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x80) {
            json += static_cast<char>(c);
        } else if (c >= 0x80 && Utf8SequenceLength(text, i) > 0) {
            const std::size_t length = Utf8SequenceLength(text, i);
            json += text.substr(i, length);
            i += length;
            // Skips the ++i below, since i has already moved past the whole sequence.
            continue;
        } else {
            // Control characters, and stray bytes read as Latin-1, become \u escapes.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            json += escape;
        }
        ++i;
    }
    return json + "\"";
}

}  // namespace ffhost
