// libFuzzer target over plugMain, with a GL context current as a host has it. Each input decodes
// into a sequence of calls: any function code 0..70, well-formed argument structures holding
// random indices, sizes, buffer capacities, NaN, infinite, denormal and huge floats, empty and
// long strings; instance handles drawn from those the run created, null and stale ones; frames
// at small sizes with live, deleted, never-made and 3D texture names. The plug-in must never
// crash, write outside a buffer, leave a GL error or break the GL state contract.
#include <GL/glew.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FFGLTypes.h"
#include "FFGLValues.h"
#include "GLContext.h"
#include "GLStateContract.h"
#include "OutputTarget.h"

// Declared with C linkage so each fuzzed call binds straight to the plug-in's exported entry
// point, with no host loader in between.
extern "C" FFMixed plugMain(FFUInt32 functionCode, FFMixed input, FFInstanceID instance);

namespace {

// Caps the plugMain calls one input can drive, so even a long input finishes and reaches the
// teardown in LLVMFuzzerTestOneInput.
constexpr int kMaxCallsPerInput = 48;
// Side of the square output framebuffer made in LLVMFuzzerInitialize; Frame draws viewport sides
// from 1..kHostSide so they never exceed it, and Side() uses it as the bound for its in-range
// sizes.
constexpr int kHostSide = 96;  // the host framebuffer; viewports of frames lie within it

// GL objects a host could name, made once.
struct HostScene {
    // Made first in LLVMFuzzerInitialize and left current for every later GL call; the other
    // members are GL objects that need it.
    std::unique_ptr<host::GLContext> context;
    host::OutputTarget output;
    GLuint liveTexture = 0;    // 2D, 48 × 40, with a picture
    GLuint volumeTexture = 0;  // 3D
    // Generated and filled, then deleted in LLVMFuzzerInitialize, so frames can hand over a name
    // that was once a real texture but no longer is.
    GLuint deletedTexture = 0;
    // Captures GL state before each GLCall and compares it afterwards, writing messages into
    // violations.
    host::GLContractCheck contract;
    std::vector<std::string> violations;
};

// Set once in LLVMFuzzerInitialize before any input runs; every helper that touches GL
// dereferences it.
HostScene* scene = nullptr;

// Aborts so libFuzzer treats the input as a crash and keeps it; contract breaks and GL errors
// would not crash on their own.
[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "plugMain fuzzer: %s\n", what.c_str());
    std::abort();
}

// Leaves binding 0 on the target when done, so the state the contract captures is the same before
// every call. The 2D texture is 48×40 RGBA8 with every byte 200, and has a linear min filter so it
// is complete without mipmaps; the 3D one is 8×8×2 storage with undefined contents.
GLuint MakeTexture(GLenum target) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(target, name);
    std::vector<unsigned char> pixels(48 * 40 * 4, 200);
    if (target == GL_TEXTURE_3D) {
        glTexImage3D(target, 0, GL_RGBA8, 8, 8, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    } else {
        glTexImage2D(target, 0, GL_RGBA8, 48, 40, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glBindTexture(target, 0);
    return name;
}

// Floats a host may send: NaN, both infinities, a denormal (1e-40 is below the smallest normal
// float), values near the float limits and whole numbers from -3 to 130; only selectors 8 and 9
// give ordinary values in [-2, 2].
float InterestingFloat(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange(0, 9)) {
        case 0: return NAN;
        case 1: return INFINITY;
        case 2: return -INFINITY;
        case 3: return 1e-40f;
        case 4: return 3.0e38f;
        case 5: return -3.0e38f;
        case 6: return static_cast<float>(data.ConsumeIntegralInRange(-3, 130));
        case 7: return data.ConsumeFloatingPoint<float>();
        default: return data.ConsumeFloatingPointInRange(-2.0f, 2.0f);
    }
}

// A boolean chooses between a small index 0..30 and any 32-bit value.
FFUInt32 Index(FuzzedDataProvider& data) {
    return data.ConsumeBool() ? data.ConsumeIntegralInRange<FFUInt32>(0, 30)
                              : data.ConsumeIntegral<FFUInt32>();
}

// Selector 0 gives 0, selector 1 any 32-bit value, and selectors 2..7 a side from 1 to the host
// framebuffer's 96, so six of the eight give in-range sizes.
FFUInt32 Side(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange(0, 7)) {
        case 0: return 0;
        case 1: return data.ConsumeIntegral<FFUInt32>();
        default: return data.ConsumeIntegralInRange<FFUInt32>(1, kHostSide);
    }
}

// Empty, 1000 to 20000 'x' characters, or up to 64 random bytes; a random string can hold a NUL,
// and the c_str() passed on then ends there.
std::string Text(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange(0, 2)) {
        case 0: return {};
        case 1: return std::string(data.ConsumeIntegralInRange<std::size_t>(1000, 20000), 'x');
        default: return data.ConsumeRandomLengthString(64);
    }
}

// One run's handles: every instance it made, live or destroyed.
struct Handles {
    // Handles InstantiateGL returned that no DeinstantiateGL has yet removed successfully.
    std::vector<FFInstanceID> live;
    // Handles a successful DeinstantiateGL removed, kept so freed instances can be named again.
    std::vector<FFInstanceID> stale;

    // Selector 0 gives null, 1 a stale handle, 2 a made-up address (a 16-bit value times 16, so
    // 16-byte aligned and below 1 MiB: 0x100 gives 0x1000), 3..5 a live handle; an empty list
    // gives null.
    FFInstanceID Pick(FuzzedDataProvider& data) const {
        switch (data.ConsumeIntegralInRange(0, 5)) {
            case 0: return nullptr;
            case 1:
                return stale.empty() ? nullptr
                                     : stale[data.ConsumeIntegralInRange<std::size_t>(0, stale.size() - 1)];
            case 2:
                return reinterpret_cast<FFInstanceID>(
                    static_cast<std::uintptr_t>(data.ConsumeIntegral<std::uint16_t>()) * 16);
            default:
                return live.empty() ? nullptr
                                    : live[data.ConsumeIntegralInRange<std::size_t>(0, live.size() - 1)];
        }
    }
    // Moves only the first match from live to stale; a handle not in live, such as null, stale or
    // made-up, changes nothing.
    void Destroyed(FFInstanceID handle) {
        for (std::size_t i = 0; i < live.size(); ++i) {
            if (live[i] != handle) continue;
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
            stale.push_back(handle);
            return;
        }
    }
};

// The GL codes run as a host runs them: its framebuffer bound and its viewport set, the state
// contract checked around the call and no GL error allowed afterwards.
FFMixed GLCall(FFUInt32 code, FFMixed input, FFInstanceID instance, GLsizei viewportWidth,
               GLsizei viewportHeight) {
    // The host's framebuffer and viewport are set before CaptureBefore, so they are part of the
    // state the plug-in must leave as it found it.
    glBindFramebuffer(GL_FRAMEBUFFER, scene->output.framebuffer);
    glViewport(0, 0, viewportWidth, viewportHeight);
    scene->contract.CaptureBefore();
    const FFMixed result = plugMain(code, input, instance);
    // Cleared on each call so that, when the check fails, front() is this call's first violation.
    scene->violations.clear();
    if (!scene->contract.CheckAfter("code " + std::to_string(code), &scene->violations))
        Fault(scene->violations.front());
    // Any pending error aborts, even from a call that reported success.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR)
        Fault("code " + std::to_string(code) + " left GL error " + std::to_string(error));
    // Unbinds only after the checks, so the next GLCall binds the framebuffer again from 0.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return result;
}

// Selector 0 gives 0, 1 the 3D texture, 2 the deleted name, 3 any 32-bit name; only 3 of the 7
// selectors give the live 2D texture.
GLuint TextureName(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange(0, 6)) {
        case 0: return 0;
        case 1: return scene->volumeTexture;
        case 2: return scene->deletedTexture;
        case 3: return data.ConsumeIntegral<GLuint>();
        default: return scene->liveTexture;
    }
}

FFMixed Frame(FuzzedDataProvider& data, FFInstanceID instance) {
    // Braced initialisation consumes bytes left to right, so an input decodes the same way on
    // every compiler; the four Side() values are independent, so any may be 0, huge or at odds
    // with the others.
    FFGLTextureStruct texture{Side(data), Side(data), Side(data), Side(data), TextureName(data)};
    // The second slot holds the same struct again or null, so a frame can name two inputs with a
    // null second pointer.
    FFGLTextureStruct* textures[2] = {&texture, data.ConsumeBool() ? &texture : nullptr};
    // The count is drawn apart from the array, so it can name a null slot, and a count of 0 can
    // come with a non-null array.
    const FFUInt32 count = data.ConsumeIntegralInRange<FFUInt32>(0, 2);
    // The array pointer is null for one selector in six.
    ProcessOpenGLStruct frame{count, data.ConsumeIntegralInRange(0, 5) == 0 ? nullptr : textures,
                              scene->output.framebuffer};
    // Width and height come from separate statements because the order in which function arguments
    // are evaluated is unspecified.
    const auto side = [&] { return static_cast<GLsizei>(data.ConsumeIntegralInRange(1, kHostSide)); };
    const GLsizei width = side();
    const GLsizei height = side();
    // The ProcessOpenGLStruct pointer itself is null for one selector in ten.
    return GLCall(
        ff::ProcessOpenGL,
        data.ConsumeIntegralInRange(0, 9) == 0 ? host::MixedPointer(nullptr) : host::MixedPointer(&frame),
        instance, width, height);
}

// Decodes one call: code, instance, whether the input pointer is null (1 in 8), then the code's
// own arguments. Only InstantiateGL, DeinstantiateGL and ProcessOpenGL go through GLCall; the
// other codes call plugMain directly, with no contract or GL-error check around them.
void Call(FuzzedDataProvider& data, Handles& handles) {
    // Codes the switch does not name, within 0..70, fall to the default branch with a plain
    // integer input.
    const auto code = data.ConsumeIntegralInRange<FFUInt32>(0, 70);
    const FFInstanceID instance = handles.Pick(data);
    const bool nullInput = data.ConsumeIntegralInRange(0, 7) == 0;
    const auto pointer = [nullInput](void* p) { return host::MixedPointer(nullInput ? nullptr : p); };
    switch (code) {
        case ff::InstantiateGL: {
            FFGLViewportStruct viewport{Side(data), Side(data), Side(data), Side(data)};
            const FFMixed result = GLCall(code, pointer(&viewport), nullptr, kHostSide, kHostSide);
            // FFMixed is a union, so the one result is read both as a pointer and as an integer; a
            // handle is kept only when it is non-null and not FF_FAIL.
            if (result.PointerValue != nullptr && result.UIntValue != FF_FAIL)
                handles.live.push_back(result.PointerValue);
            return;
        }
        case ff::DeinstantiateGL:
            // Only a reported success moves the handle to stale; after a failure a live handle
            // stays live and is torn down at the end of the input.
            if (GLCall(code, host::MixedUInt(0), instance, kHostSide, kHostSide).UIntValue == FF_SUCCESS)
                handles.Destroyed(instance);
            return;
        case ff::ProcessOpenGL: Frame(data, instance); return;
        case ff::SetParameter: {
            SetParameterStruct set{Index(data), host::MixedFloat(InterestingFloat(data))};
            plugMain(code, pointer(&set), instance);
            return;
        }
        case ff::SetTime: {
            // The double path can give any double, including ones outside float range; the other
            // path widens an InterestingFloat.
            double seconds =
                data.ConsumeBool() ? data.ConsumeFloatingPoint<double>() : InterestingFloat(data);
            plugMain(code, pointer(&seconds), instance);
            return;
        }
        case ff::Resize: {
            FFGLViewportStruct viewport{Side(data), Side(data), Side(data), Side(data)};
            plugMain(code, pointer(&viewport), instance);
            return;
        }
        case ff::GetParameterElementName:
        case ff::GetParameterElementValue: {
            GetParameterElementNameStruct query{Index(data), Index(data)};
            plugMain(code, pointer(&query), instance);
            return;
        }
        case ff::SetParameterElementValue: {
            SetParameterElementValueStruct set{Index(data), Index(data),
                                               host::MixedFloat(InterestingFloat(data))};
            plugMain(code, pointer(&set), instance);
            return;
        }
        case ff::SetBeatInfo: {
            SetBeatinfoStruct beat{InterestingFloat(data), InterestingFloat(data)};
            plugMain(code, pointer(&beat), instance);
            return;
        }
        case ff::SetHostInfo: {
            const std::string name = Text(data);
            const std::string version = Text(data);
            SetHostinfoStruct info{data.ConsumeBool() ? name.c_str() : nullptr,
                                   data.ConsumeBool() ? version.c_str() : nullptr};
            plugMain(code, pointer(&info), instance);
            return;
        }
        case ff::GetRange: {
            // The range fields start at zero, so anything else in them came from the plug-in.
            GetRangeStruct query{Index(data), {0, 0}};
            plugMain(code, pointer(&query), instance);
            return;
        }
        case ff::GetThumbnail: {
            // The thumbnail asks for 7×7 but gives a null buffer.
            GetThumbnailStruct thumbnail{7, 7, nullptr};
            plugMain(code, pointer(&thumbnail), instance);
            return;
        }
        case ff::GetParameterEvents: {
            // The host's buffer holds exactly the count it names.
            const auto capacity = data.ConsumeIntegralInRange<FFUInt32>(0, 40);
            // A capacity of 0 gives an empty vector, and the pointer is null in half the cases
            // whatever the count says.
            std::vector<ParamEventStruct> buffer(capacity);
            GetParamEventsStruct query{capacity, data.ConsumeBool() ? buffer.data() : nullptr};
            plugMain(code, pointer(&query), instance);
            return;
        }
        case ff::GetParameterGroup:
        case ff::GetParameterDisplayName: {
            // maxToWrite excludes the terminator the host keeps room for.
            const auto maxToWrite = data.ConsumeIntegralInRange<FFUInt32>(0, 40);
            // One byte more than maxToWrite, so a plug-in that writes maxToWrite characters and a
            // terminator stays inside the buffer.
            std::vector<char> buffer(maxToWrite + 1, '\0');
            GetStringStruct query{
                Index(data), {data.ConsumeIntegralInRange(0, 5) == 0 ? nullptr : buffer.data(), maxToWrite}};
            plugMain(code, pointer(&query), instance);
            return;
        }
        default: {
            // The same Index() value goes to every code this branch handles, whether that code
            // reads it or not.
            const FFUInt32 value = Index(data);
            const FFMixed result = plugMain(code, host::MixedUInt(value), instance);
            // Texts and records handed back must be readable.
            if ((code == ff::GetParameterName || code == ff::GetParameterDisplay) &&
                result.PointerValue != nullptr && result.UIntValue != FF_FAIL) {
                // volatile keeps strlen from being dropped, so every byte up to the terminator is
                // really read; under a sanitizer an unterminated or freed string is then reported.
                volatile std::size_t length = std::strlen(static_cast<const char*>(result.PointerValue));
                (void)length;
            }
            return;
        }
    }
}

}  // namespace

// Runs once per process, before any input; without a context or output target nothing can be
// tested, so either failure aborts.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scene = new HostScene;
    std::string error;
    scene->context = host::GLContext::Create(&error);
    if (!scene->context || !host::CreateOutputTarget(kHostSide, kHostSide, &scene->output, &error))
        Fault(error);
    scene->liveTexture = MakeTexture(GL_TEXTURE_2D);
    scene->volumeTexture = MakeTexture(GL_TEXTURE_3D);
    scene->deletedTexture = MakeTexture(GL_TEXTURE_2D);
    // Deleted only after it was made, so the name in deletedTexture was once a real texture.
    glDeleteTextures(1, &scene->deletedTexture);
    return 0;
}

// Each input starts with empty Handles and runs until 48 calls or until the bytes run out,
// whichever comes first.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    Handles handles;
    for (int i = 0; i < kMaxCallsPerInput && data.remaining_bytes() > 0; ++i) Call(data, handles);
    // Every run starts from no instance, as a host that unloads and loads again.
    while (!handles.live.empty()) {
        const FFInstanceID instance = handles.live.back();
        // Teardown also goes through GLCall, so deinstantiation is checked as well; Destroyed runs
        // whatever the result, since a handle left in live would keep the loop going forever.
        GLCall(ff::DeinstantiateGL, host::MixedUInt(0), instance, kHostSide, kHostSide);
        handles.Destroyed(instance);
    }
    return 0;
}
