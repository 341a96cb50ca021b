// Loads the built OrvFumaroleon library the way a host does, and offers raw plugMain calls.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "FFGLTypes.h"
#include "Plugin.h"

namespace orv::test {

inline FFMixed UInt(FFUInt32 value) {
    FFMixed mixed;
    mixed.PointerValue = nullptr;
    mixed.UIntValue = value;
    return mixed;
}

inline FFMixed Ptr(const void* pointer) {
    FFMixed mixed;
    mixed.PointerValue = const_cast<void*>(pointer);
    return mixed;
}

inline float AsFloat(FFMixed mixed) {
    float value;
    std::memcpy(&value, &mixed.UIntValue, sizeof(value));
    return value;
}

inline FFUInt32 FloatBits(float value) {
    FFUInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline std::shared_ptr<host::Plugin> LoadOrvPlugin() {
    std::string error;
    auto plugin = host::Plugin::Load(ORV_PLUGIN_PATH, &error);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

}  // namespace orv::test
