/*
 * Drives the loaded plug-in through a long randomised run and checks every frame. RunSoak makes
 * the GL context and loads the plug-in, then Soak::Run loops over the frames. At each size period
 * it picks a new picture size and input texture, and at each instance period it releases the old
 * instance and creates a new one. It then sets random parameter values, draws, and reads the float
 * output back to test it. Each step reports its first failure through Fault and stops the run, and
 * live GL objects and resident memory are compared at the end.
 */
#include "SoakRun.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FFGLValues.h"
#include "GLContext.h"
#include "GLObjectCount.h"
#include "InputTexture.h"
#include "PluginInstance.h"
#include "PremultipliedCheck.h"
#include "ResidentMemory.h"

namespace orv::soak {
namespace {

// Resident memory at this frame is the base for the growth bound; with the default size period of
// 200, the 1 × 1 size (frames 200 to 399) and the 1920 × 1080 size (frames 600 to 799) both come
// before it.
constexpr long kWarmUpFrames = 1000;
// 1,048,576 names: the least bound CountLiveObjects asks about.
constexpr GLuint kLowestNameBound = 1u << 20;
constexpr std::uint32_t kMaxWidth = 1920;
constexpr std::uint32_t kMaxHeight = 1080;
// Height over width of the random sizes.
constexpr double kWidestShape = 0.25;
constexpr double kTallestShape = 2.0;
// Colour above alpha by less than this is rounding of the float framebuffer, not a fault.
constexpr float kTolerance = 1.0f / 4096.0f;
// Parameters that change the frame's path; each gets a new value on every frame.
constexpr std::array<const char*, 4> kPathParameters = {"Render_Scale", "Scope", "Motion_Mode", "Studio_3D"};
// Drawn at random from the full list on each frame, after the path parameters; the same one may be
// drawn more than once.
constexpr int kOtherParametersPerFrame = 3;

// One kind is drawn per SetRandomValue call, as the generator's output modulo kValueKinds;
// kValueKinds is the count and sizes the name and tally arrays.
enum ValueKind { kInRange, kOutOfRange, kHuge, kDenormal, kNaN, kPlusInfinity, kMinusInfinity, kValueKinds };
constexpr std::array<const char*, kValueKinds> kValueKindNames = {
    "in range",    "out of range (options: beyond the last entry)",
    "huge (1e30)", "denormal (1e-40)",
    "NaN",         "+infinity",
    "-infinity"};

struct PictureSize {
    std::uint32_t width;
    std::uint32_t height;
};

// Bytes to mebibytes for printing: 50,331,648 bytes gives 48.0.
double MiB(long bytes) { return static_cast<double>(bytes) / (1 << 20); }

// A keyed ellipse with a brightness ramp over transparent black, moved by `shift`.
host::Picture Figure(PictureSize size, float shift) {
    host::Picture picture = host::Picture::Blank(size.width, size.height);
    for (std::uint32_t y = 0; y < size.height; ++y) {
        for (std::uint32_t x = 0; x < size.width; ++x) {
            // u and v put the pixel centre around the picture's middle, so at width 1 the single
            // pixel sits at u = -shift, v = 0, inside the ellipse.
            const float u = (x + 0.5f) / size.width - 0.5f - shift;
            const float v = (y + 0.5f) / size.height - 0.5f;
            // Pixels outside the ellipse, whose half-axes are about 0.22 across and 0.35 down,
            // keep the blank picture's value.
            if (u * u / 0.05f + v * v / 0.12f > 1.0f) continue;
            std::uint8_t* p = picture.Pixel(x, y);
            // Inside, |u| stays under about 0.22, so red runs from about 50 to 230 and blue from
            // about 135 to 205, always within a byte; alpha 255 makes the figure opaque.
            p[0] = static_cast<std::uint8_t>(40 + 200 * (u + 0.25f) * 2.0f);
            p[1] = 150;
            p[2] = static_cast<std::uint8_t>(220 - 100 * (v + 0.5f));
            p[3] = 255;
        }
    }
    return picture;
}

// Period 1 is the smallest picture and period 3 the largest, so warm-up has seen both. The rest
// have widths spread evenly on a log scale, mostly small as live layers are, sometimes full HD,
// and shapes from 4:1 landscape to 1:2 portrait. The analysis grid is 480 texels wide and as
// tall as the picture's shape demands, so a sliver much taller than wide (1 x 1080 asks for a
// grid 518,400 texels tall) would spend the run on one pass rather than on churn.
PictureSize SizeOfPeriod(long period, std::mt19937& random) {
    if (period == 1) return {1, 1};
    if (period == 3) return {kMaxWidth, kMaxHeight};
    // Width is e raised to a uniform draw in [0, ln 1920], so each doubling of width is as likely
    // as the next, and rounding keeps it within 1 to 1920.
    std::uniform_real_distribution<double> logWidth(0.0, std::log(double(kMaxWidth)));
    std::uniform_real_distribution<double> logShape(std::log(kWidestShape), std::log(kTallestShape));
    const double width = std::round(std::exp(logWidth(random)));
    // Height is width times a factor between 0.25 and 2, rounded and clamped to 1..1080: width
    // 1000 with factor 2 asks for 2000 and gets 1080.
    const double height = std::clamp(std::round(width * std::exp(logShape(random))), 1.0, double(kMaxHeight));
    return {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

// Holds what one run carries across frames: the current size and its two pictures, the input
// texture, the live instance, the float readback buffer and the tallies printed at the end. Run
// calls the other methods in a fixed order on each frame.
class Soak {
public:
    Soak(const SoakOptions& options, host::GLContext& context, std::shared_ptr<host::LoadedPlugin> plugin)
        : options_(options), context_(context), plugin_(std::move(plugin)), random_(options.seed) {}

    bool Run();

private:
    bool Fault(long frame, const std::string& what);
    bool ChangeSize(long frame);
    bool RenewInstance(long frame);
    bool SetRandomValue(long frame, const host::ParameterDescription& parameter);
    bool RandomiseParameters(long frame);
    bool DrawAndCheck(long frame);
    bool ReleaseEverything();
    void SampleMemory(long frame);
    void PrintFigures(const host::GLObjectCount& before, const host::GLObjectCount& after) const;

    // A reference: the options and the context must outlive the Soak, which RunSoak arranges by
    // keeping both alive across Run.
    const SoakOptions& options_;
    host::GLContext& context_;
    std::shared_ptr<host::LoadedPlugin> plugin_;
    // Seeded from the options, so a failing run repeats frame by frame with the same seed.
    std::mt19937 random_;
    // Replaced by ChangeSize at frame 0, since 0 is a multiple of every period, before anything
    // draws with it.
    PictureSize size_{64, 36};
    // Two copies of the figure shifted left and right; DrawAndCheck alternates them by frame
    // parity.
    std::vector<host::Picture> pictures_;
    host::InputTexture input_;
    std::unique_ptr<host::PluginInstance> instance_;
    std::vector<float> output_;
    long instancesCreated_ = 0;
    long sizeChanges_ = 0;
    // Counts of values taken and refused, indexed by ValueKind.
    std::array<long, kValueKinds> accepted_{};
    std::array<long, kValueKinds> refused_{};
    // Resident bytes after frame 1000; stays 0 unless the run gets that far.
    long warmMemory_ = 0;
    long endMemory_ = 0;
};

// Prints the fault with the current size and returns false, so callers can write return Fault(...)
// or fold it into a boolean.
bool Soak::Fault(long frame, const std::string& what) {
    std::fprintf(stderr, "orv_soak: frame %ld (%ux%u): %s\n", frame, size_.width, size_.height, what.c_str());
    return false;
}

bool Soak::ChangeSize(long frame) {
    // ChangeSize runs only at multiples of the period: frame 600 with period 200 is period 3, the
    // full HD size.
    size_ = SizeOfPeriod(frame / options_.sizePeriod, random_);
    ++sizeChanges_;
    pictures_ = {Figure(size_, -0.03f), Figure(size_, 0.03f)};
    // Half the time the host's texture is larger than the picture it holds.
    std::uniform_int_distribution<std::uint32_t> extra(1, 64);
    // Padding adds 1 to 64 texels on each axis, drawn independently; unpadded passes 0 for both.
    const bool padded = random_() % 2 == 0;
    const std::uint32_t hardwareWidth = padded ? size_.width + extra(random_) : 0;
    const std::uint32_t hardwareHeight = padded ? size_.height + extra(random_) : 0;
    std::string error;
    // The old texture is released before the new one is made, so earlier sizes do not raise the GL
    // object count at the end.
    host::ReleaseInputTexture(&input_);
    if (!host::CreateInputTexture(pictures_[0], hardwareWidth, hardwareHeight, &input_, &error))
        return Fault(frame, error);
    // At an instance period, RenewInstance follows in the same frame and creates the instance at
    // the new size. So only a live instance between renewals is resized, and at frame 0 there is
    // none yet.
    if (instance_ && frame % options_.instancePeriod != 0 &&
        !instance_->Resize(size_.width, size_.height, &error))
        return Fault(frame, error);
    return true;
}

bool Soak::RenewInstance(long frame) {
    std::string error;
    // The old instance is released before its contract violations are read, so a violation made
    // during release also fails the run.
    if (instance_ && !instance_->Release(&error)) return Fault(frame, error);
    if (instance_ && !instance_->ContractViolations().empty())
        return Fault(frame, instance_->ContractViolations().front());
    instance_.reset();
    host::InstanceSettings settings;
    settings.width = size_.width;
    settings.height = size_.height;
    // DrawAndCheck relies on both settings: it reads the contract violations and the float
    // readback.
    settings.checkGLContract = true;
    settings.floatOutput = true;
    instance_ = host::PluginInstance::Create(plugin_, &context_, settings, &error);
    if (!instance_) return Fault(frame, error);
    ++instancesCreated_;
    return true;
}

// A finite value must be taken and land inside the parameter's range; any other must be refused.
bool Soak::SetRandomValue(long frame, const host::ParameterDescription& parameter) {
    // The kind is the raw output modulo seven.
    const auto kind = static_cast<ValueKind>(random_() % kValueKinds);
    const bool option = !parameter.options.empty();
    // For an option list, the top of the range is the last index, e.g. 3 for four options.
    const float last = option ? static_cast<float>(parameter.options.size() - 1) : parameter.maximum;
    std::uniform_real_distribution<float> within(parameter.minimum, last);
    float value = 0.0f;
    switch (kind) {
        // Option values are rounded to whole indices.
        case kInRange: value = option ? std::round(within(random_)) : within(random_); break;
        case kOutOfRange:
            // Either 1 to 50 above the top (top 3 gives 4 to 53) or 3.5 below the minimum; both
            // are finite, so they must be taken and then held within range.
            value = random_() % 2 ? last + 1.0f + (random_() % 50) : parameter.minimum - 3.5f;
            break;
        case kHuge: value = random_() % 2 ? 1e30f : -1e30f; break;
        case kDenormal: value = 1e-40f; break;
        case kNaN: value = std::numeric_limits<float>::quiet_NaN(); break;
        case kPlusInfinity: value = std::numeric_limits<float>::infinity(); break;
        case kMinusInfinity: value = -std::numeric_limits<float>::infinity(); break;
        // Never drawn, as kinds are taken modulo kValueKinds; it keeps the switch complete and
        // leaves value at 0.
        case kValueKinds: break;
    }
    SetParameterStruct change{parameter.index, host::MixedFloat(value)};
    const bool taken = instance_->Call(ff::SetParameter, host::MixedPointer(&change)).UIntValue == FF_SUCCESS;
    (taken ? accepted_ : refused_)[kind] += 1;
    // Every finite value, huge and denormal included, must be taken; NaN and both infinities must
    // be refused.
    if (taken != std::isfinite(value)) {
        return Fault(frame, parameter.internalName + " = " + std::to_string(value) +
                                (taken ? " was taken" : " was refused"));
    }
    // Read back whether or not the set was taken: after a refusal, the earlier value must still be
    // in range.
    const float held = host::FloatOf(instance_->Call(ff::GetParameter, host::MixedUInt(parameter.index)));
    // Written as a negation so that a NaN held value, which fails every comparison, also faults;
    // min and max order the bounds in case the minimum lies above the top.
    if (!(held >= std::min(parameter.minimum, last) && held <= std::max(parameter.minimum, last))) {
        return Fault(frame, parameter.internalName + " holds " + std::to_string(held) + " after " +
                                std::to_string(value) + " was set");
    }
    return true;
}

bool Soak::RandomiseParameters(long frame) {
    // The other parameters are picked from this list by an index drawn modulo its size.
    const auto& parameters = instance_->Parameters();
    // The path parameters are found by name on the plug-in and each is set on every frame; a
    // missing one fails the run.
    for (const char* name : kPathParameters) {
        const host::ParameterDescription* parameter = plugin_->FindParameter(name);
        if (parameter == nullptr) return Fault(frame, std::string("the plug-in has no parameter ") + name);
        if (!SetRandomValue(frame, *parameter)) return false;
    }
    for (int i = 0; i < kOtherParametersPerFrame; ++i) {
        if (!SetRandomValue(frame, parameters[random_() % parameters.size()])) return false;
    }
    return true;
}

bool Soak::DrawAndCheck(long frame) {
    std::string error;
    // Even frames upload the left-shifted picture and odd frames the right-shifted one, so the
    // input changes on every frame.
    if (!host::UpdateInputTexture(input_, pictures_[frame % 2], &error)) return Fault(frame, error);
    host::FrameTiming timing;
    // Time runs at 60 frames per second: frame 150 is 2.5 s, and its bar phase is 30/120 = 0.25,
    // with one bar lasting 120 frames.
    timing.hostTime = frame / 60.0;
    timing.barPhase = static_cast<float>(frame % 120) / 120.0f;
    if (!instance_->ProcessTexture(&input_, timing, &error)) return Fault(frame, error);
    if (!instance_->ContractViolations().empty())
        return Fault(frame, instance_->ContractViolations().front());
    // Read after the draw and the contract check; an error code the plug-in left in GL's error
    // state fails this frame.
    if (const GLenum glError = glGetError(); glError != GL_NO_ERROR)
        return Fault(frame, "GL error " + std::to_string(glError) + " left behind");
    if (!instance_->ReadOutputFloats(&output_, &error)) return Fault(frame, error);
    // The picture width gives the row length of the readback; the returned text is empty when the
    // output passes.
    const std::string invalid = FindInvalidPremultiplied(output_, size_.width, kTolerance);
    // Fault returns false, so this is true only when the text is empty.
    return invalid.empty() || Fault(frame, invalid);
}

bool Soak::ReleaseEverything() {
    std::string error;
    // A failure is reported at frame options_.frames; the instance and the input texture are
    // dropped either way.
    const bool released = instance_->Release(&error);
    if (!released) Fault(options_.frames, error);
    instance_.reset();
    host::ReleaseInputTexture(&input_);
    return released;
}

void Soak::SampleMemory(long frame) {
    const long resident = ResidentBytes();
    // Run passes frame + 1, so this sample is taken once 1000 frames have been drawn.
    if (frame == kWarmUpFrames) warmMemory_ = resident;
    // Overwritten at each sample, so it ends as the sample taken after the last frame.
    endMemory_ = resident;
    std::printf("soak: frame %ld, resident %.1f MiB\n", frame, MiB(resident));
    // Flushed so the progress lines appear during a long run even when output is piped.
    std::fflush(stdout);
}

// GL cannot list its objects, so every name up to a bound is asked for: the next texture name
// the driver hands out, plus room, and never less than a bound far above what a run makes.
host::GLObjectCount CountLiveObjects() {
    // A texture name generated and deleted at once shows how far the driver's names have got:
    // probe 37 gives max(1,048,576, 4,133) = 1,048,576.
    GLuint probe = 0;
    glGenTextures(1, &probe);
    glDeleteTextures(1, &probe);
    return host::CountLiveGLObjects(std::max(kLowestNameBound, probe + 4096u));
}

std::string CountText(const host::GLObjectCount& count) {
    std::string text;
    for (std::size_t kind = 0; kind < host::GLObjectCount::kKinds; ++kind) {
        text += (kind ? ", " : "") + std::string(host::GLObjectCount::KindName(kind)) + " " +
                std::to_string(count.live[kind]);
    }
    return text;
}

void Soak::PrintFigures(const host::GLObjectCount& before, const host::GLObjectCount& after) const {
    std::printf("soak: %ld frames, %ld instances created and destroyed, %ld size changes\n", options_.frames,
                instancesCreated_, sizeChanges_);
    for (int kind = 0; kind < kValueKinds; ++kind) {
        std::printf("soak: parameter values %-46s accepted %6ld, refused %6ld\n", kValueKindNames[kind],
                    accepted_[kind], refused_[kind]);
    }
    std::printf("soak: GL objects before the first instance: %s\n", CountText(before).c_str());
    std::printf("soak: GL objects after the last instance:   %s\n", CountText(after).c_str());
}

bool Soak::Run() {
    // Counted before the first input texture and instance exist, so the end count comes after
    // ReleaseEverything has freed both.
    const host::GLObjectCount before = CountLiveObjects();
    const auto start = std::chrono::steady_clock::now();
    for (long frame = 0; frame < options_.frames; ++frame) {
        // At frame 0 both conditions hold, and the size comes first, so the first instance is
        // created at the first size.
        if (frame % options_.sizePeriod == 0 && !ChangeSize(frame)) return false;
        if (frame % options_.instancePeriod == 0 && !RenewInstance(frame)) return false;
        if (!RandomiseParameters(frame) || !DrawAndCheck(frame)) return false;
        // Samples after frames 1000, 2000 and so on, and after the last frame: a 2500-frame run
        // samples at 1000, 2000 and 2500.
        if ((frame + 1) % 1000 == 0 || frame + 1 == options_.frames) SampleMemory(frame + 1);
    }
    // Covers the frame loop only, not the release and the final count.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ReleaseEverything()) return false;
    const host::GLObjectCount after = CountLiveObjects();
    PrintFigures(before, after);
    std::printf("soak: %.1f s, %.1f ms per frame\n", seconds, 1000.0 * seconds / options_.frames);
    bool held = true;
    // Counts are compared kind by kind; both checks run, so both faults can print before false is
    // returned.
    if (after.live != before.live)
        held = Fault(options_.frames, "GL objects are not back to their count before");
    // Only a run longer than the warm-up has frames after its sample; at exactly 1000 frames the
    // check is skipped.
    if (options_.frames > kWarmUpFrames) {
        std::printf("soak: resident memory at frame %ld %.1f MiB, at frame %ld %.1f MiB (bound: +%.0f MiB)\n",
                    kWarmUpFrames, MiB(warmMemory_), options_.frames, MiB(endMemory_),
                    MiB(options_.memoryBoundBytes));
        if (endMemory_ - warmMemory_ > options_.memoryBoundBytes)
            held = Fault(options_.frames, "resident memory grew past the bound after warm-up");
    }
    return held;
}

}  // namespace

bool RunSoak(const SoakOptions& options) {
    std::string error;
    // The context is made before the plug-in is loaded and outlives the Soak, which holds a
    // reference to it.
    auto context = host::GLContext::Create(&error);
    if (!context) {
        std::fprintf(stderr, "orv_soak: %s\n", error.c_str());
        return false;
    }
    auto plugin = host::LoadedPlugin::Load(options.pluginPath, &error);
    if (!plugin) {
        std::fprintf(stderr, "orv_soak: %s\n", error.c_str());
        return false;
    }
    return Soak(options, *context, std::move(plugin)).Run();
}

}  // namespace orv::soak
