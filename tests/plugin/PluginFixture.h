// Loads the built OrvFumaroleon library the way a host does; raw plugMain calls build their
// inputs with the host library's FFMixed helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FFGLTypes.h"
#include "FFGLValues.h"
#include "LoadedPlugin.h"

namespace orv::test {

using host::FloatOf;
using host::MixedFloat;
using host::MixedPointer;
using host::MixedUInt;

inline std::shared_ptr<host::LoadedPlugin> LoadOrvPlugin() {
    std::string error;
    auto plugin = host::LoadedPlugin::Load(ORV_PLUGIN_PATH, &error);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

}  // namespace orv::test
