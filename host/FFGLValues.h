// Building FFMixed inputs and reading FFMixed results the way the FFGL ABI defines them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "FFGLTypes.h"

namespace host {

// Inputs set the whole union, pointer first, so no stale upper bits travel with a 32-bit value.
inline FFMixed MixedUInt(FFUInt32 value) {
    FFMixed mixed;
    mixed.PointerValue = nullptr;
    mixed.UIntValue = value;
    return mixed;
}

inline FFMixed MixedPointer(const void* pointer) {
    FFMixed mixed;
    mixed.PointerValue = const_cast<void*>(pointer);
    return mixed;
}

// A float travels as its 32 bits, reinterpreted, not converted.
inline FFMixed MixedFloat(float value) {
    FFUInt32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return MixedUInt(bits);
}

inline float FloatOf(FFMixed mixed) {
    float value = 0;
    std::memcpy(&value, &mixed.UIntValue, sizeof value);
    return value;
}

inline bool Succeeded(FFMixed result) { return result.UIntValue == FF_SUCCESS; }

// A pointer result, or null when the plug-in answered null or failure (failure sets the whole
// union to 0xFFFFFFFF, so the pointer reads as that value).
inline const void* PointerOf(FFMixed result) {
    const auto bits = reinterpret_cast<std::uintptr_t>(result.PointerValue);
    return bits == FF_FAIL ? nullptr : result.PointerValue;
}

// Copies a text the plug-in returned, reading at most `maxLength` bytes; empty for null.
std::string TextFromPlugin(const void* text, std::size_t maxLength = 4096);

// "code 17 (process OpenGL)", for messages.
const char* FunctionCodeName(FFUInt32 code);

}  // namespace host
