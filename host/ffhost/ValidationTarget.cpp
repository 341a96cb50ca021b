/*
 * Gives the validation checks shared ways to build instances and drive them. Instances come from
 * CheckedSettings, which checks the GL contract and renders to float output. Frames of the
 * built-in demo scene are drawn at a fixed 30 frames per second and handed to ProcessFrame. When
 * the target asks, a seeded random parameter change comes before each frame. Random values use
 * std::mt19937 with hand-written scaling, so a seed replays the same values on any standard
 * library. Every parameter set goes through SetParameterNamed, which names the parameter and value
 * as the crash detail for the length of the call.
 */
#include "ValidationTarget.h"

#include <cmath>

#include "CrashGuard.h"
#include "DemoScene.h"
#include "FFGLValues.h"
#include "NumberText.h"
#include "RenderCommand.h"
#include "System.h"

namespace ffhost {
namespace {

constexpr double kFps = 30.0;
// Caps the evidence lines NoteViolations adds to one check; the rest become a single summary line.
constexpr std::size_t kMaxViolationLines = 8;

// Text, buffer and event parameters are left out; they have no numeric range to draw from.
bool HoldsNumber(const host::ParameterDescription& p) {
    return !p.IsText() && p.type != ff::TypeBuffer && p.type != ff::TypeEvent;
}

// Sets one parameter, chosen at random, to a random value; the same seed and frame, the same change.
void ChangeRandomParameter(const ValidationTarget& target, const host::PluginInstance& instance, int frame) {
    std::vector<const host::ParameterDescription*> numbers;
    for (const host::ParameterDescription& p : instance.Parameters()) {
        if (HoldsNumber(p)) numbers.push_back(&p);
    }
    if (numbers.empty()) return;
    // Seeding from seed and frame alone, with the product wrapping in 32 bits, makes each change
    // depend on nothing that came before. A rerun from any frame repeats it exactly.
    std::mt19937 random(target.seed * 2654435761u + static_cast<std::uint32_t>(frame));
    const host::ParameterDescription& p = *numbers[random() % numbers.size()];
    SetParameterNamed(instance, p, RandomValueInRange(p, &random),
                      "a random change before frame " + std::to_string(frame));
}

bool DrawDemo(DemoScene& scene, int frame, host::Picture* picture, host::FrameTiming* timing,
              std::string* error) {
    *timing = TimingOfFrame(frame, kFps, 120.0);
    if (scene.Draw(timing->hostTime, picture->rgba.data())) return true;
    *error = "the test picture cannot be drawn at " + std::to_string(picture->width) + "x" +
             std::to_string(picture->height);
    return false;
}

}  // namespace

std::string Named(const host::ParameterDescription& parameter) {
    return "parameter " + std::to_string(parameter.index) + " '" + parameter.internalName + "'";
}

std::string Shown(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+inf" : "-inf";
    return FormatNumber(value);
}

host::InstanceSettings CheckedSettings(const ValidationTarget& target, std::uint32_t width,
                                       std::uint32_t height) {
    host::InstanceSettings settings;
    settings.width = width;
    settings.height = height;
    settings.checkGLContract = true;
    settings.floatOutput = true;
    settings.hostTimeUnit = target.hostTimeUnit;
    return settings;
}

std::unique_ptr<host::PluginInstance> NewCheckedInstance(const ValidationTarget& target,
                                                         const host::InstanceSettings& settings,
                                                         std::string* error, host::GLContext* context) {
    // The explicit context wins, then the target's. With neither, creation is refused with a
    // reason instead of handing the plug-in a null context.
    if (!context) context = target.context;
    if (!context) {
        *error = "no OpenGL context";
        return nullptr;
    }
    // For as long as the instance is being created, the plug-in's standard output goes to standard
    // error. Its compile messages then stay out of the result lines a check process writes on
    // standard output.
    const StandardOutputToError keepOutputClean;
    return host::PluginInstance::Create(target.plugin, context, settings, error);
}

std::unique_ptr<host::PluginInstance> NewCheckedInstance(const ValidationTarget& target, std::uint32_t width,
                                                         std::uint32_t height, std::string* error,
                                                         host::GLContext* context) {
    return NewCheckedInstance(target, CheckedSettings(target, width, height), error, context);
}

bool DemoPicture(std::uint32_t width, std::uint32_t height, int frame, host::Picture* picture,
                 host::FrameTiming* timing, std::string* error) {
    DemoScene scene(static_cast<int>(width), static_cast<int>(height));
    *picture = host::Picture::Blank(width, height);
    return DrawDemo(scene, frame, picture, timing, error);
}

bool ProcessDemoFrames(const ValidationTarget& target, host::PluginInstance& instance, int first, int count,
                       std::string* error) {
    // The scene and the one picture buffer are sized from the instance's output and reused for
    // every frame.
    const std::uint32_t width = instance.Output().width, height = instance.Output().height;
    DemoScene scene(static_cast<int>(width), static_cast<int>(height));
    host::Picture picture = host::Picture::Blank(width, height);
    host::FrameTiming timing;
    for (int frame = first; frame < first + count; ++frame) {
        // Frame 0 never gets a change, so the first frame always sees the parameters as they
        // stand.
        if (target.changeParametersBetweenFrames && frame > 0) ChangeRandomParameter(target, instance, frame);
        if (!DrawDemo(scene, frame, &picture, &timing, error)) return false;
        if (!instance.ProcessFrame(picture, timing, error)) return false;
    }
    return true;
}

float RandomValueInRange(const host::ParameterDescription& p, std::mt19937* random) {
    // An option parameter gets one of its listed values, picked by index. With no options listed
    // it falls through to the range.
    if (p.type == ff::TypeOption && !p.options.empty())
        return p.options[(*random)() % p.options.size()].value;
    if (p.type == ff::TypeBoolean) return static_cast<float>((*random)() % 2);
    // Equal, inverted or NaN bounds all give the minimum.
    if (!(p.maximum > p.minimum)) return p.minimum;
    // Spelt out rather than a standard distribution, whose values differ between C++ libraries.
    const double unit = static_cast<double>((*random)()) / 4294967296.0;
    const float value = static_cast<float>(p.minimum + (static_cast<double>(p.maximum) - p.minimum) * unit);
    return p.type == ff::TypeInteger ? std::round(value) : value;
}

FFMixed SetParameterNamed(const host::PluginInstance& instance, const host::ParameterDescription& parameter,
                          float value, const std::string& why) {
    // While the call runs, a crash line reads, for example, "parameter 3 'Gain' set to 0.5 (a
    // random change before frame 4)". The detail is cleared afterwards, so later crashes do not
    // blame this parameter.
    SetCrashDetail(Named(parameter) + " set to " + Shown(value) + (why.empty() ? "" : " (" + why + ")"));
    SetParameterStruct change{parameter.index, host::MixedFloat(value)};
    const FFMixed answer = instance.Call(ff::SetParameter, host::MixedPointer(&change));
    SetCrashDetail("");
    return answer;
}

// Every listed violation marks the check Fail, but only the first eight are written out. Eleven
// violations, for example, give eight lines and "... and 3 more differences".
void NoteViolations(const std::vector<std::string>& violations, CheckResult* result) {
    for (std::size_t i = 0; i < violations.size() && i < kMaxViolationLines; ++i)
        result->Note(Verdict::Fail, violations[i]);
    if (violations.size() > kMaxViolationLines) {
        result->Note(Verdict::Fail, "... and " + std::to_string(violations.size() - kMaxViolationLines) +
                                        " more differences");
    }
}

}  // namespace ffhost
