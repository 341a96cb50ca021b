// What the checks of `ffhost validate` work on: the loaded plug-in and the GL context its
// instances live in, and the few ways the checks drive an instance.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GLContext.h"
#include "LoadedPlugin.h"
#include "PluginInstance.h"
#include "ValidationReport.h"

namespace ffhost {

struct ValidationTarget {
    std::shared_ptr<host::LoadedPlugin> plugin;
    host::GLContext* context = nullptr;  // null when none could be made: GL checks then fail
    // A context in which the host has loaded no GL functions, for the one check that needs it.
    host::GLContext* bareContext = nullptr;
    host::HostTimeUnit hostTimeUnit = host::HostTimeUnit::Milliseconds;
    std::uint32_t seed = 1;  // for random values and changes
    // Between frames, a random parameter is set to a random value of its range, as a performer does.
    bool changeParametersBetweenFrames = false;
    double frameBudgetMs = 1000;
    // A check that goes through the parameters one by one starts at this one: the run before
    // crashed on an earlier parameter, and the rest are still worth checking.
    std::size_t firstParameter = 0;
    // Told the parameter a check turns to next, so that after a crash it can go on past it.
    void (*reachedParameter)(std::size_t index) = nullptr;
};

using Check = void (*)(const ValidationTarget& target, CheckResult* result);

// Settings that check the GL contract after every GL call and draw into a floating-point
// framebuffer of the given size.
host::InstanceSettings CheckedSettings(const ValidationTarget& target, std::uint32_t width,
                                       std::uint32_t height);

// An instance with those settings, or null with the reason. The plug-in's compile messages go to
// standard error. `context` replaces the target's own when given.
std::unique_ptr<host::PluginInstance> NewCheckedInstance(const ValidationTarget& target,
                                                         const host::InstanceSettings& settings,
                                                         std::string* error,
                                                         host::GLContext* context = nullptr);
std::unique_ptr<host::PluginInstance> NewCheckedInstance(const ValidationTarget& target, std::uint32_t width,
                                                         std::uint32_t height, std::string* error,
                                                         host::GLContext* context = nullptr);

// Processes `count` frames of the built-in keyed person from frame `first` on, at the instance's
// size (with random parameter changes between them when the target asks for them); false with
// the reason at the first frame that fails.
bool ProcessDemoFrames(const ValidationTarget& target, host::PluginInstance& instance, int first, int count,
                       std::string* error);

// The picture ProcessDemoFrames sends at `frame`, and its timing.
bool DemoPicture(std::uint32_t width, std::uint32_t height, int frame, host::Picture* picture,
                 host::FrameTiming* timing, std::string* error);

// A value a host may send for a parameter that holds a number: one of its options, a state of a
// switch, a whole number or any value of its range.
float RandomValueInRange(const host::ParameterDescription& parameter, std::mt19937* random);

// Sets a parameter with code 8 as hosts do, naming it and the value in any crash line meanwhile.
FFMixed SetParameterNamed(const host::PluginInstance& instance, const host::ParameterDescription& parameter,
                          float value, const std::string& why);

// "parameter 0 'Gain'"; "NaN", "+inf" and numbers as ffhost prints them.
std::string Named(const host::ParameterDescription& parameter);
std::string Shown(float value);

// Adds the contract violations an instance saw as failures, one line each, the first eight.
void NoteViolations(const std::vector<std::string>& violations, CheckResult* result);

}  // namespace ffhost
