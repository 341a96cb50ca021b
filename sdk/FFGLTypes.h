// The binary interface between an FFGL 2 host and a plug-in: scalar types, function codes and
// the records that travel through plugMain. Layouts must match what hosts compiled against the
// FFGL 2 standard expect, field for field, on 64-bit targets.
#pragma once

#include <cstdint>

#include "CallingConvention.h"

using FFUInt32 = std::uint32_t;
using FFUInt64 = std::uint64_t;
using FFInstanceID = void*;
using FFResult = FFUInt32;

// A pointer-sized slot that carries either a 32-bit value or a pointer, as the function code
// decides; a 32-bit value fills only part of it.
union FFMixed {
    FFUInt32 UIntValue;
    void* PointerValue;
};
static_assert(sizeof(FFMixed) == sizeof(void*), "FFMixed carries a pointer");

constexpr FFUInt32 FF_SUCCESS = 0;
// All bits set; also the failure answer of codes that otherwise return a number, such as the
// parameter type.
constexpr FFUInt32 FF_FAIL = 0xFFFFFFFFu;

using FFMainFunction = FFMixed(ORV_API_CALL*)(FFUInt32 functionCode, FFMixed input, FFInstanceID instance);
using FFLogFunction = void(ORV_API_CALL*)(const char* message);
using FFSetLogCallbackFunction = void(ORV_API_CALL*)(FFLogFunction callback);

namespace ff {

// The numbers of plugMain's first argument, fixed by the FFGL standard: they must keep these
// values.
enum Code : FFUInt32 {
    GetInfo = 0,
    Deinitialise = 2,
    GetNumParameters = 4,
    GetParameterName = 5,
    GetParameterDefault = 6,
    GetParameterDisplay = 7,
    SetParameter = 8,
    GetParameter = 9,
    GetPluginCaps = 10,
    GetExtendedInfo = 13,
    GetParameterType = 15,
    GetInputStatus = 16,
    ProcessOpenGL = 17,
    InstantiateGL = 18,
    DeinstantiateGL = 19,
    SetTime = 20,
    Connect = 21,
    Disconnect = 22,
    Resize = 23,
    GetNumParameterElements = 31,
    GetParameterUsage = 32,
    GetPluginShortName = 33,
    InitialiseV2 = 34,
    GetParameterElementName = 35,
    GetParameterElementValue = 36,
    SetParameterElementValue = 37,
    SetBeatInfo = 38,
    SetHostInfo = 39,
    SetSampleRate = 40,
    GetRange = 41,
    GetThumbnail = 42,
    GetNumFileParameterExtensions = 43,
    GetFileParameterExtension = 44,
    GetParameterVisibility = 45,
    GetParameterEvents = 46,
    GetNumElementSeparators = 47,
    GetSeparatorElementIndex = 48,
    EnablePluginCap = 49,
    GetParameterGroup = 50,
    GetParameterDisplayName = 51,
};

enum PluginType : FFUInt32 { TypeEffect = 0, TypeSource = 1, TypeMixer = 2 };

// Asked through code 10: the dispatch answers 1 for 5, the input counts for 10 and 11, and 0 for
// anything else.
enum Capability : FFUInt32 {
    CapSetTime = 5,
    CapMinInputFrames = 10,
    CapMaxInputFrames = 11,
    CapTopLeftTextureOrientation = 16,
};

enum ParamType : FFUInt32 {
    TypeBoolean = 0,
    TypeEvent = 1,
    TypeRed = 2,
    TypeGreen = 3,
    TypeBlue = 4,
    TypeXPos = 5,
    TypeYPos = 6,
    TypeStandard = 10,
    TypeOption = 11,
    TypeBuffer = 12,
    TypeInteger = 13,
    TypeFile = 14,
    TypeText = 100,
    TypeHue = 200,
    TypeSaturation = 201,
    TypeBrightness = 202,
    TypeAlpha = 203,
};

// Bits combined in eventFlags: 0x4 | 0x1 = 5 reports a value change and a visibility change
// together.
enum ParamEventFlags : FFUInt64 {
    EventVisibility = 0x1,
    EventDisplayName = 0x2,
    EventValue = 0x4,
};

}  // namespace ff

struct PluginInfoStruct {
    FFUInt32 APIMajorVersion;
    FFUInt32 APIMinorVersion;
    char PluginUniqueID[4];
    char PluginName[16];
    FFUInt32 PluginType;
};

struct PluginExtendedInfoStruct {
    FFUInt32 PluginMajorVersion;
    FFUInt32 PluginMinorVersion;
    const char* Description;
    const char* About;
    FFUInt32 FreeFrameExtendedDataSize;
    void* FreeFrameExtendedDataBlock;
};

// A number parameter's value arrives as float bits in UIntValue, and a text parameter's as a char
// pointer.
struct SetParameterStruct {
    FFUInt32 ParameterNumber;
    FFMixed NewParameterValue;
};

struct SetBeatinfoStruct {
    float bpm;
    float barPhase;
};

struct SetHostinfoStruct {
    const char* name;
    const char* version;
};

struct RangeStruct {
    float min;
    float max;
};

struct GetRangeStruct {
    FFUInt32 parameterNumber;
    RangeStruct range;
};

// maxToWrite excludes the terminator, which is how the dispatch's copy reads it.
struct StringBufferStruct {
    char* address;
    FFUInt32 maxToWrite;
};

struct GetStringStruct {
    FFUInt32 parameterNumber;
    StringBufferStruct stringBuffer;
};

struct GetThumbnailStruct {
    FFUInt32 width;
    FFUInt32 height;
    void* rgbaPixelBuffer;
};

struct FFGLViewportStruct {
    FFUInt32 x, y, width, height;
};

struct FFGLTextureStruct {
    FFUInt32 Width, Height;
    FFUInt32 HardwareWidth, HardwareHeight;
    FFUInt32 Handle;
};

struct ProcessOpenGLStruct {
    FFUInt32 numInputTextures;
    FFGLTextureStruct** inputTextures;
    FFUInt32 HostFBO;
};

struct GetParameterElementNameStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 ElementNumber;
};

using GetParameterElementValueStruct = GetParameterElementNameStruct;

struct SetParameterElementValueStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 ElementNumber;
    FFMixed NewParameterValue;
};

struct ParamEventStruct {
    FFUInt32 ParameterNumber;
    FFUInt64 eventFlags;
};

// In: numEvents is the capacity of events, or events is null to ask for the count only. Out:
// numEvents is the number counted or written.
struct GetParamEventsStruct {
    FFUInt32 numEvents;
    ParamEventStruct* events;
};

// 4 + 4 + 4 + 16 + 4 = 32: char arrays need no alignment, so there is no padding.
static_assert(sizeof(PluginInfoStruct) == 32, "plug-in info layout");
// 4 + 4, then two 8-byte pointers, then 4 for the size plus 4 of padding, then a pointer: 40.
static_assert(sizeof(PluginExtendedInfoStruct) == 40, "extended info layout");
// 4 for the number plus 4 of padding before the 8-byte FFMixed: 16.
static_assert(sizeof(SetParameterStruct) == 16, "set parameter layout");
// 4 plus 4 of padding, then the buffer record of an 8-byte address, a 4-byte limit and 4 of
// padding: 24.
static_assert(sizeof(GetStringStruct) == 24, "get string layout");
// 4 plus 4 of padding, the 8-byte pointer, then 4 for HostFBO plus 4 of tail padding: 24.
static_assert(sizeof(ProcessOpenGLStruct) == 24, "process struct layout");
// The 4-byte number is padded to 8 so the 64-bit flags are aligned: 16.
static_assert(sizeof(ParamEventStruct) == 16, "parameter event layout");
