/*
 * Runs validation checks against a loaded FFGL plug-in, each one noting Fail, Warn or Pass lines
 * into a CheckResult. Some checks call the plug-in with no instance: its info record, unknown
 * codes, instance codes without an instance, and loading GL functions in a bare context. The
 * others ask NewCheckedInstance for their own 64 by 64 instance, drive it with parameter values,
 * events, probe buffers or null inputs, and release it. The helpers in the anonymous namespaces
 * derive each parameter's valid span, the good and bad values to try, and the tolerance used to
 * compare read-backs. A check adds its Pass summary only when nothing at all was noted, so even a
 * single warning suppresses it.
 */
#include "PluginChecks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

#include "FFGLValues.h"
#include "GlewLoader.h"
#include "InfoPrinter.h"
#include "NumberText.h"
#include "PluginInstance.h"

namespace ffhost {
namespace {

// Length within which code 7's text must end: when TextFromPlugin, limited to this many bytes,
// returns all of them, no zero was found.
constexpr std::size_t kDisplayTextBytes = 16;
// Byte that fills each probe buffer; any byte past maxToWrite that no longer equals it was written
// by the plug-in.
constexpr std::uint8_t kSentinel = 0x5A;
// Size of the probe buffer, well beyond every maxToWrite tried, so a write running past the limit
// lands inside the buffer where it can be seen.
constexpr std::size_t kProbeBuffer = 64;
// Width and height of every instance and viewport these checks create.
constexpr std::uint32_t kSide = 64;
// In-range values tried at random per parameter, besides its ends and middle: a read-back that
// rounds to steps passes those three.
constexpr int kRandomValues = 8;

// Linear search over 17 accepted type values, two of which are written as bare numbers; any value
// not listed makes the parameter fail.
bool IsKnownParameterType(FFUInt32 type) {
    static const FFUInt32 kTypes[] = {ff::TypeBoolean,
                                      ff::TypeEvent,
                                      ff::TypeRed,
                                      ff::TypeGreen,
                                      ff::TypeBlue,
                                      5,
                                      6,
                                      ff::TypeStandard,
                                      ff::TypeOption,
                                      ff::TypeBuffer,
                                      ff::TypeInteger,
                                      ff::TypeFile,
                                      ff::TypeText,
                                      ff::TypeHue,
                                      ff::TypeSaturation,
                                      ff::TypeBrightness,
                                      ff::TypeAlpha};
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

// Text and buffer parameters carry no float value; every other type, events and options included,
// is treated as a number.
bool HoldsNumber(const host::ParameterDescription& parameter) {
    return !parameter.IsText() && parameter.type != ff::TypeBuffer;
}

// Works on the raw record from code 0; the parsed copy from Info() is only used for the pass line.
void CheckInfoRecord(const PluginInfoStruct& info, CheckResult* result) {
    if (info.APIMajorVersion != 2) {
        result->Note(Verdict::Fail, "API version " + std::to_string(info.APIMajorVersion) + "." +
                                        std::to_string(info.APIMinorVersion) +
                                        ": FFGL 2 hosts expect major version 2");
    }
    // Every byte of the ID array must lie in 0x20..0x7E, so a zero byte anywhere in it also fails.
    const bool printableId = std::all_of(std::begin(info.PluginUniqueID), std::end(info.PluginUniqueID),
                                         [](char c) { return c >= 0x20 && c < 0x7F; });
    if (!printableId) result->Note(Verdict::Fail, "the unique ID is not 4 printable characters");
    const char* name = info.PluginName;
    // The field's size is passed as the limit, so a name that fills the field is measured at its
    // full length rather than read past its end.
    const std::size_t length = host::TextFromPlugin(name, sizeof info.PluginName).size();
    // A name of all 16 bytes has no terminating zero, as the interface allows.
    if (length == 0) result->Note(Verdict::Fail, "the name is empty");
    // Only type values up to TypeMixer pass.
    if (info.PluginType > ff::TypeMixer)
        result->Note(Verdict::Fail,
                     "plug-in type " + std::to_string(info.PluginType) + " is none of 0, 1, 2");
}

// Calls code 51 with a buffer of sentinel bytes and a small maxToWrite; the plug-in may write
// only the first maxToWrite bytes.
std::string DisplayNameOverrun(const host::PluginInstance& instance, FFUInt32 index) {
    // Tries three limits in turn; the buffer is refilled with the sentinel each round, so one
    // round's writes cannot be mistaken for the next one's.
    for (FFUInt32 maxToWrite : {0u, 1u, 3u}) {
        std::array<char, kProbeBuffer> buffer;
        buffer.fill(static_cast<char>(kSentinel));
        // The query carries the parameter index and a descriptor holding the buffer and its limit.
        GetStringStruct query{index, {buffer.data(), maxToWrite}};
        instance.Call(ff::GetParameterDisplayName, host::MixedPointer(&query));
        // Scans from maxToWrite to the end. Example: with maxToWrite 3, a plug-in that writes a
        // five-byte name changes bytes 3 and 4, and the report names byte 3.
        for (std::size_t at = maxToWrite; at < buffer.size(); ++at) {
            if (static_cast<std::uint8_t>(buffer[at]) != kSentinel) {
                return "code 51 with maxToWrite " + std::to_string(maxToWrite) + " wrote byte " +
                       std::to_string(at);
            }
        }
    }
    // An empty string means no round overran; the caller treats any other text as a failure.
    return {};
}

void CheckParameterMetadata(const host::ParameterDescription& p, CheckResult* result) {
    // An unknown type stops here, since the range and default rules below depend on the type.
    if (!IsKnownParameterType(p.type)) {
        result->Note(Verdict::Fail, Named(p) + ": type " + std::to_string(p.type) + " is not an FFGL type");
        return;
    }
    // Text and buffer parameters have no range or numeric default to check.
    if (!HoldsNumber(p)) return;
    // NaN and infinities fail isfinite; a range of 1 .. 0 fails by order. Returning here keeps the
    // default from being judged against a broken range.
    if (!std::isfinite(p.minimum) || !std::isfinite(p.maximum) || p.minimum > p.maximum) {
        result->Note(Verdict::Fail, Named(p) + ": range " + Shown(p.minimum) + " .. " + Shown(p.maximum) +
                                        " is not a finite range");
        return;
    }
    // Options are judged by their elements rather than by minimum and maximum, and the default
    // must equal an element's value exactly, with no tolerance.
    if (p.type == ff::TypeOption) {
        if (p.options.empty())
            result->Note(Verdict::Fail, Named(p) + ": an option parameter with no elements");
        for (std::size_t e = 0; e < p.options.size(); ++e) {
            if (p.options[e].label.empty())
                result->Note(Verdict::Fail, Named(p) + ": element " + std::to_string(e) + " has no name");
        }
        const bool defaultIsAnElement = std::any_of(
            p.options.begin(), p.options.end(), [&p](const auto& o) { return o.value == p.defaultValue; });
        // An option list with no elements has already been noted once, so no second line about its
        // default is added.
        if (!p.options.empty() && !defaultIsAnElement) {
            result->Note(Verdict::Fail, Named(p) + ": default " + Shown(p.defaultValue) +
                                            " is the value of none of its elements");
        }
        return;
    }
    // Written as a negation so that a NaN default, which compares false both ways, also fails.
    if (!(p.defaultValue >= p.minimum && p.defaultValue <= p.maximum)) {
        result->Note(Verdict::Fail, Named(p) + ": default " + Shown(p.defaultValue) +
                                        " is outside its range " + Shown(p.minimum) + " .. " +
                                        Shown(p.maximum));
    }
}

// The values a parameter may hold: its range, or for an option the span of its elements' values.
std::pair<float, float> ValidSpan(const host::ParameterDescription& p) {
    // Non-option parameters, and options with no elements, fall back to minimum and maximum.
    if (p.type != ff::TypeOption || p.options.empty()) return {p.minimum, p.maximum};
    // Picks the lowest and highest element by value, whatever their order: elements 1, 0 and 0.5
    // give 0 .. 1.
    const auto [low, high] = std::minmax_element(
        p.options.begin(), p.options.end(), [](const auto& a, const auto& b) { return a.value < b.value; });
    return {low->value, high->value};
}

// A value the plug-in holds after a bad set: NaN and infinity never, and inside the valid span.
bool Acceptable(const host::ParameterDescription& p, float value) {
    const auto [low, high] = ValidSpan(p);
    // The tolerance grows with the span and never drops below 1e-4: a span of 0 .. 1 allows 1e-4,
    // and a span of 0 .. 1000 allows 0.1.
    const float slack = 1e-4f * std::max(1.0f, high - low);
    return std::isfinite(value) && value >= low - slack && value <= high + slack;
}

// What BadValues holds, in its order, as the report names them.
const char* const kBadValueKinds[] = {"NaN", "+inf", "-inf", "a value far above the range",
                                      "a value far below the range"};

// The order must match kBadValueKinds, which TryBadValues indexes by position. The far values lie
// ten spans beyond an end, a span under 1 counting as 1: a range of 0 .. 1 gives 11 and -10.
std::vector<float> BadValues(const host::ParameterDescription& p) {
    const auto [low, high] = ValidSpan(p);
    const float span = std::max(1.0f, high - low);
    return {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
            -std::numeric_limits<float>::infinity(), high + 10 * span, low - 10 * span};
}

// Reads the value the instance holds now, through code GetParameter, and turns the answer into a
// float.
float HeldValue(const host::PluginInstance& instance, FFUInt32 index) {
    return host::FloatOf(instance.Call(ff::GetParameter, host::MixedUInt(index)));
}

// Values a host may send: an option's elements, a switch's two states, a range's ends and middle.
std::vector<float> GoodValues(const host::ParameterDescription& p) {
    if (p.type == ff::TypeOption) {
        std::vector<float> values;
        for (const host::ParameterOption& option : p.options) values.push_back(option.value);
        return values;
    }
    if (p.type == ff::TypeBoolean) return {0.0f, 1.0f};
    // The middle is rounded for integers: a range of 0 .. 5 gives 0, 3 and 5, since std::round
    // takes 2.5 away from zero.
    if (p.type == ff::TypeInteger) return {p.minimum, std::round((p.minimum + p.maximum) / 2), p.maximum};
    // Other types get their ends and exact midpoint: 0 .. 1 gives 0, 0.5 and 1.
    return {p.minimum, p.minimum + (p.maximum - p.minimum) / 2, p.maximum};
}

// The tolerance comes from minimum and maximum, not from ValidSpan; a non-finite held value never
// matches.
bool SameValue(const host::ParameterDescription& p, float held, float set) {
    const float slack = 1e-4f * std::max(1.0f, p.maximum - p.minimum);
    return std::isfinite(held) && std::abs(held - set) <= slack;
}

// Matching an option here allows the SameValue tolerance, unlike the metadata check of the
// default, which needs an exact match.
bool IsAnOption(const host::ParameterDescription& p, float value) {
    return std::any_of(p.options.begin(), p.options.end(), [&](const host::ParameterOption& option) {
        return SameValue(p, value, option.value);
    });
}

// Every option parameter whose value is none of its options, one line each.
void NoteEscapedOptions(const host::PluginInstance& instance, const std::string& when, CheckResult* result) {
    // Reads every option parameter's value afresh on each call, so calling it after each event
    // round catches an option that the event moved.
    for (const host::ParameterDescription& p : instance.Parameters()) {
        // Without elements there is nothing to be a member of.
        if (p.type != ff::TypeOption || p.options.empty()) continue;
        const float held = HeldValue(instance, p.index);
        if (IsAnOption(p, held)) continue;
        const auto [low, high] = ValidSpan(p);
        result->Note(Verdict::Fail, when + ": option " + Named(p) + " holds " + Shown(held) +
                                        ", none of its options (" + Shown(low) + " .. " + Shown(high) + ")");
    }
}

}  // namespace

void CheckIdentity(const ValidationTarget& target, CheckResult* result) {
    // Code 0 is called on the plug-in itself with no instance, and its answer is taken as a
    // pointer to the raw record.
    const auto* info = static_cast<const PluginInfoStruct*>(
        host::PointerOf(target.plugin->Call(ff::GetInfo, host::MixedUInt(0), nullptr)));
    if (!info) {
        result->Note(Verdict::Fail, "code 0 returned no information record");
        return;
    }
    CheckInfoRecord(*info, result);
    const host::PluginInfo& read = target.plugin->Info();
    // Missing extended information only warns.
    if (!host::PointerOf(target.plugin->Call(ff::GetExtendedInfo, host::MixedUInt(0), nullptr)))
        result->Note(Verdict::Warn, "code 13 returned no extended information");
    // Pass only when nothing at all was noted, so a warning also withholds the summary.
    if (result->evidence.empty()) {
        result->Note(Verdict::Pass, "'" + read.name + "', ID " + read.uniqueId + ", " +
                                        PluginTypeName(read.type) + ", FFGL API " +
                                        std::to_string(read.apiMajor) + "." + std::to_string(read.apiMinor) +
                                        ", version " + std::to_string(read.pluginMajor) + "." +
                                        std::to_string(read.pluginMinor));
    }
    return;
}

void CheckParameters(const ValidationTarget& target, CheckResult* result) {
    const auto& parameters = target.plugin->Parameters();
    // Every parameter is checked, and failures accumulate instead of stopping at the first.
    for (const host::ParameterDescription& parameter : parameters) CheckParameterMetadata(parameter, result);
    if (result->evidence.empty()) {
        result->Note(Verdict::Pass, Counted(parameters.size(), "parameter") +
                                        ": known types, defaults inside their ranges, named option elements");
    }
}

void CheckDisplayNames(const ValidationTarget& target, CheckResult* result) {
    std::string error;
    // On failure to make the instance, its error is the only line this check notes.
    auto instance = NewCheckedInstance(target, kSide, kSide, &error);
    if (!instance) {
        result->Note(Verdict::Fail, error);
        return;
    }
    for (const host::ParameterDescription& parameter : instance->Parameters()) {
        const std::string overrun = DisplayNameOverrun(*instance, parameter.index);
        if (!overrun.empty()) result->Note(Verdict::Fail, Named(parameter) + ": " + overrun);
    }
    instance->Release(&error);
    if (result->evidence.empty()) {
        result->Note(Verdict::Pass, Counted(instance->Parameters().size(), "parameter") +
                                        ": display names within maxToWrite");
    }
}

void CheckDisplayText(const ValidationTarget& target, CheckResult* result) {
    std::string error;
    auto instance = NewCheckedInstance(target, kSide, kSide, &error);
    if (!instance) {
        result->Note(Verdict::Fail, error);
        return;
    }
    std::vector<std::string> unanswered;
    for (const host::ParameterDescription& parameter : instance->Parameters()) {
        // Only number parameters are asked for display text.
        if (!HoldsNumber(parameter)) continue;
        const auto* text = static_cast<const char*>(
            host::PointerOf(instance->Call(ff::GetParameterDisplay, host::MixedUInt(parameter.index))));
        if (!text) {
            unanswered.push_back(parameter.internalName);
            continue;
        }
        // With reading limited to 16 bytes, a length of 16 means no zero was among them.
        if (host::TextFromPlugin(text, kDisplayTextBytes).size() == kDisplayTextBytes)
            result->Note(Verdict::Fail, Named(parameter) + ": no terminating zero within 16 bytes");
    }
    instance->Release(&error);
    if (!unanswered.empty()) {
        std::string names;
        // Joins the names with ", ", with no separator before the first.
        for (const std::string& name : unanswered) names += (names.empty() ? "" : ", ") + name;
        result->Note(Verdict::Warn, "code 7 answers nothing for " + names);
    }
    if (result->evidence.empty())
        result->Note(Verdict::Pass, "every number parameter's text ends within 16 bytes");
    return;
}

namespace {

// Per kind of bad value ("after setting NaN (accepted)"), what the parameters that kept one hold.
using KeptValues = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Sets the ends, middle and random values of the range and reads each back; the first that does
// not come back as set is a failure. Returns how many were tried.
int TryGoodValues(const ValidationTarget& target, const host::PluginInstance& instance,
                  const host::ParameterDescription& parameter, CheckResult* result) {
    // Seeded per parameter: the same values whether or not the run began with this one.
    std::mt19937 random(target.seed + parameter.index);
    // The ends and middle come first, so they are tried before the random values.
    std::vector<float> values = GoodValues(parameter);
    // Option parameters get no random values, only their elements.
    for (int i = 0; i < kRandomValues && parameter.type != ff::TypeOption; ++i)
        values.push_back(RandomValueInRange(parameter, &random));
    int tried = 0;
    for (float value : values) {
        ++tried;
        // Whether the set was accepted only shapes the report; the read-back alone decides the
        // outcome.
        const bool taken = host::Succeeded(SetParameterNamed(instance, parameter, value, ""));
        const float held = HeldValue(instance, parameter.index);
        // A match within the tolerance moves on to the next value.
        if (SameValue(parameter, held, value)) continue;
        result->Note(Verdict::Fail, Named(parameter) + ": after setting " + Shown(value) + " (" +
                                        (taken ? "accepted" : "refused") + "), inside its range, it holds " +
                                        Shown(held));
        // Stops at the first mismatch, which still counts: failing on the second of eleven values
        // returns 2.
        break;
    }
    return tried;
}

// Sets each bad value; what the parameter keeps of them goes into `kept`. Returns how many.
int TryBadValues(const host::PluginInstance& instance, const host::ParameterDescription& parameter,
                 KeptValues* kept) {
    // Five bad values for each parameter.
    const std::vector<float> bad = BadValues(parameter);
    for (std::size_t kind = 0; kind < bad.size(); ++kind) {
        const bool taken = host::Succeeded(SetParameterNamed(instance, parameter, bad[kind], ""));
        const float held = HeldValue(instance, parameter.index);
        // A held value inside the span, with slack, counts as refused or clamped, whatever the set
        // call answered.
        if (Acceptable(parameter, held)) continue;
        const std::string what =
            "after setting " + std::string(kBadValueKinds[kind]) + (taken ? " (accepted)" : " (refused)");
        // Groups by kind and outcome, so each distinct wording becomes one warning listing every
        // parameter that kept such a value, in first-seen order.
        auto line = std::find_if(kept->begin(), kept->end(), [&](const auto& k) { return k.first == what; });
        if (line == kept->end()) line = kept->insert(kept->end(), {what, {}});
        line->second.push_back(parameter.internalName + " holds " + Shown(held));
    }
    // Always the number of bad values tried, whether or not any were kept.
    return static_cast<int>(bad.size());
}

}  // namespace

void CheckValues(const ValidationTarget& target, CheckResult* result) {
    std::string error;
    auto instance = NewCheckedInstance(target, kSide, kSide, &error);
    if (!instance) {
        result->Note(Verdict::Fail, error);
        return;
    }
    int readBack = 0, tried = 0;
    KeptValues kept;
    for (const host::ParameterDescription& parameter : instance->Parameters()) {
        // Skips text and buffer parameters, events (CheckEvents presses those) and every index
        // below firstParameter; the per-parameter seed keeps the values the same when a run starts
        // later.
        if (!HoldsNumber(parameter) || parameter.type == ff::TypeEvent ||
            parameter.index < target.firstParameter)
            continue;
        // The optional callback is told each parameter's index before its values are tried.
        if (target.reachedParameter) target.reachedParameter(parameter.index);
        readBack += TryGoodValues(target, *instance, parameter, result);
        tried += TryBadValues(*instance, parameter, &kept);
        // Restores the default, so a bad value the parameter kept does not carry into the next
        // parameter's tests.
        SetParameterNamed(*instance, parameter, parameter.defaultValue, "its default");
    }
    instance->Release(&error);
    // Kept bad values only warn; each line holds one kind and outcome with all its holders.
    for (const auto& [what, holders] : kept) {
        // FFGL asks no plug-in to clamp, and hosts send values from the range they were given.
        std::string list;
        for (const std::string& held : holders) list += (list.empty() ? "" : ", ") + held;
        result->Note(Verdict::Warn,
                     what + ": " + list +
                         " (hosts send values inside the range, but a plug-in that keeps such a "
                         "value may draw garbage)");
    }
    // Pass only with no failures and no warnings.
    if (result->evidence.empty()) {
        result->Note(Verdict::Pass, Counted(readBack, "value") + " inside the ranges (ends, middle and " +
                                        std::to_string(kRandomValues) + " at random each, seed " +
                                        std::to_string(target.seed) + ") read back as set; " +
                                        Counted(tried, "bad value") +
                                        " (NaN, +inf, -inf, far above and below the range) each refused or "
                                        "clamped into the range");
    }
}

void CheckEvents(const ValidationTarget& target, CheckResult* result) {
    std::string error;
    auto instance = NewCheckedInstance(target, kSide, kSide, &error);
    if (!instance) {
        result->Note(Verdict::Fail, error);
        return;
    }
    const auto& parameters = instance->Parameters();
    int presses = 0;
    std::size_t events = 0;
    std::vector<ParamEventStruct> collected;
    // For each round, reads pending events, checks that each event names an existing parameter,
    // then checks option values, tagging every line with `when`.
    const auto collect = [&](const std::string& when) {
        // A failed read notes the error and skips both counting and the option check for this
        // round.
        if (!instance->CollectParameterEvents(&collected, &error)) {
            result->Note(Verdict::Fail, when + ": " + error);
            return;
        }
        events += collected.size();
        for (const ParamEventStruct& event : collected) {
            // ParameterNumber is compared against the count, so a value equal to the count is
            // already out of range.
            if (event.ParameterNumber >= parameters.size()) {
                result->Note(Verdict::Fail, when + ": code 46 raised an event for parameter " +
                                                std::to_string(event.ParameterNumber) +
                                                ", which does not exist");
            }
        }
        NoteEscapedOptions(*instance, when, result);
    };
    // A first round before any press catches events and stray option values left by instantiation.
    collect("before any change");
    for (const host::ParameterDescription& parameter : parameters) {
        if (parameter.type != ff::TypeEvent) continue;
        ++presses;
        // Each event parameter is pressed with 1 and released with 0, collecting after each, so
        // every event parameter adds two rounds.
        SetParameterNamed(*instance, parameter, 1.0f, "pressed");
        collect("after pressing " + Named(parameter));
        SetParameterNamed(*instance, parameter, 0.0f, "released");
        collect("after releasing " + Named(parameter));
    }
    instance->Release(&error);
    if (result->evidence.empty()) {
        result->Note(Verdict::Pass, Counted(presses, "event parameter") + " pressed and released, " +
                                        Counted(events, "parameter event") +
                                        " read (code 46); every option parameter holds one of its options");
    }
}

void CheckBadCalls(const ValidationTarget& target, CheckResult* result) {
    const host::LoadedPlugin& plugin = *target.plugin;
    // Any answer whose UIntValue is not FF_FAIL is noted as a failure.
    const auto expectFail = [result](const std::string& what, FFMixed answer) {
        if (answer.UIntValue != FF_FAIL) {
            result->Note(Verdict::Fail,
                         what + " answered " + std::to_string(answer.UIntValue) + ", not FF_FAIL");
        }
    };
    // Codes these checks treat as unknown; each is sent input 0 with no instance.
    const FFUInt32 unknownCodes[] = {1, 3, 11, 12, 14, 52, 99, 1000, 0x7FFFFFFFu};
    for (FFUInt32 code : unknownCodes)
        expectFail("code " + std::to_string(code) + " (unknown)",
                   plugin.Call(code, host::MixedUInt(0), nullptr));

    // Instance codes with no instance, each given a well-formed input.
    const double time = 1.0;
    // Each instance code gets a well-formed input, so an FF_FAIL can only come from the missing
    // instance, not from a bad argument.
    const SetParameterStruct change{0, host::MixedFloat(0)};
    const SetBeatinfoStruct beat{120, 0};
    const FFGLViewportStruct viewport{0, 0, kSide, kSide};
    const ProcessOpenGLStruct noFrame{0, nullptr, 0};
    const std::pair<FFUInt32, FFMixed> withoutInstance[] = {
        {ff::GetParameterDisplay, host::MixedUInt(0)},
        {ff::SetParameter, host::MixedPointer(&change)},
        {ff::GetParameter, host::MixedUInt(0)},
        {ff::GetInputStatus, host::MixedUInt(0)},
        {ff::ProcessOpenGL, host::MixedPointer(&noFrame)},
        {ff::DeinstantiateGL, host::MixedUInt(0)},
        {ff::SetTime, host::MixedPointer(&time)},
        {ff::Resize, host::MixedPointer(&viewport)},
        {ff::SetBeatInfo, host::MixedPointer(&beat)},
    };
    // The instance argument is null for every call.
    for (const auto& [code, input] : withoutInstance)
        expectFail(std::string(host::FunctionCodeName(code)) + " without an instance",
                   plugin.Call(code, input, nullptr));
    if (result->evidence.empty()) {
        result->Note(Verdict::Pass, Counted(std::size(unknownCodes), "unknown code") + " and " +
                                        Counted(std::size(withoutInstance), "instance code") +
                                        " without an instance: all FF_FAIL");
    }
}

void CheckNullInputs(const ValidationTarget& target, CheckResult* result) {
    std::string error;
    auto instance = NewCheckedInstance(target, kSide, kSide, &error);
    if (!instance) {
        result->Note(Verdict::Fail, "null inputs not checked: " + error);
        return;
    }
    // Hosts never send a null pointer where a structure belongs, so an answer other than FF_FAIL
    // is only worth knowing about.
    const auto expectFail = [result](FFUInt32 code, FFMixed answer) {
        if (answer.UIntValue != FF_FAIL) {
            result->Note(Verdict::Warn, std::string(host::FunctionCodeName(code)) +
                                            " with a null input answered " +
                                            std::to_string(answer.UIntValue) + ", not FF_FAIL");
        }
    };
    // Seven instance codes each get a null pointer; GetRange is tried separately below, which is
    // why the pass count adds one.
    const FFUInt32 codes[] = {
        ff::SetParameter,       ff::ProcessOpenGL,          ff::SetTime, ff::Resize, ff::SetBeatInfo,
        ff::GetParameterEvents, ff::GetParameterDisplayName};
    for (FFUInt32 code : codes) expectFail(code, instance->Call(code, host::MixedPointer(nullptr)));
    // GetRange is called on the plug-in itself, without an instance.
    expectFail(ff::GetRange, target.plugin->Call(ff::GetRange, host::MixedPointer(nullptr), nullptr));
    instance->Release(&error);
    if (result->evidence.empty())
        result->Note(Verdict::Pass, Counted(std::size(codes) + 1, "null input") + ": all FF_FAIL");
}

void CheckGlewLoading(const ValidationTarget& target, CheckResult* result) {
    // This check needs the bare context the target provides; without it, nothing is called.
    if (!target.bareContext) {
        result->Note(Verdict::Fail, "no OpenGL context");
        return;
    }
    // The host has loaded no GL function here: a plug-in that relies on the host's GLEW calls a
    // null pointer, which ends this check as a crash in code 18.
    const FFGLViewportStruct viewport{0, 0, kSide, kSide};
    // Asks for a 64 by 64 instance; the answer's pointer is the new instance, and null means
    // failure.
    const FFMixed made = target.plugin->Call(ff::InstantiateGL, host::MixedPointer(&viewport), nullptr);
    const FFInstanceID instance = const_cast<void*>(host::PointerOf(made));
    if (!instance) {
        // The verdict and the advice both depend on whether plug-ins share the host's GLEW: a
        // warning if they do, a failure if not.
        result->Note(GlewFaultVerdict(),
                     "code 18 (instantiate GL) failed in a process where the host had not "
                     "loaded GL functions, though it works where the host had: " +
                         GlewAdvice());
        return;
    }
    // The instance is released at once; only creating and deleting it are being tested.
    target.plugin->Call(ff::DeinstantiateGL, host::MixedUInt(0), instance);
    result->Note(Verdict::Pass,
                 "codes 18 and 19 work in a process where the host loaded no GL functions: "
                 "the plug-in loads its own");
}

Verdict GlewFaultVerdict() { return host::PluginsShareTheHostsGlew() ? Verdict::Warn : Verdict::Fail; }

// Builds the advice from the same GLEW-sharing test that GlewFaultVerdict uses, ending with the
// success codes GlewSuccessCodes lists.
std::string GlewAdvice() {
    return std::string(host::PluginsShareTheHostsGlew()
                           ? "it works only in hosts that initialise GLEW themselves, since it shares the "
                             "system's GLEW with them"
                           : "its own copy of GLEW is never initialised") +
           "; call glewInit (or load GL functions) in code 18 on every platform, and take " +
           host::GlewSuccessCodes() + " as success";
}

}  // namespace ffhost
