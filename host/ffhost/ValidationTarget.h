// What the checks of `ffhost validate` work on: the loaded plug-in and the GL context its
// instances live in, and the few ways the checks drive an instance.
#pragma once

#include <cstdint>
#include <memory>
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
};

using Check = void (*)(const ValidationTarget& target, CheckResult* result);

// An instance that checks the GL contract after every GL call and draws into a floating-point
// framebuffer, or null with the reason. The plug-in's compile messages go to standard error.
std::unique_ptr<host::PluginInstance> NewCheckedInstance(const ValidationTarget& target, std::uint32_t width,
                                                         std::uint32_t height, std::string* error);

// Processes `count` frames of the built-in keyed person from frame `first` on, at the instance's
// size; false with the reason at the first frame that fails.
bool ProcessDemoFrames(host::PluginInstance& instance, int first, int count, std::string* error);

// Adds the contract violations an instance saw as failures, one line each, the first eight.
void NoteViolations(const std::vector<std::string>& violations, CheckResult* result);

}  // namespace ffhost
