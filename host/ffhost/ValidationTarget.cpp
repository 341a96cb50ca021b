#include "ValidationTarget.h"

#include "DemoScene.h"
#include "RenderCommand.h"
#include "System.h"

namespace ffhost {
namespace {

constexpr double kFps = 30.0;
constexpr std::size_t kMaxViolationLines = 8;

}  // namespace

std::unique_ptr<host::PluginInstance> NewCheckedInstance(const ValidationTarget& target, std::uint32_t width,
                                                         std::uint32_t height, std::string* error) {
    if (!target.context) {
        *error = "no OpenGL context";
        return nullptr;
    }
    host::InstanceSettings settings;
    settings.width = width;
    settings.height = height;
    settings.checkGLContract = true;
    settings.floatOutput = true;
    settings.hostTimeUnit = target.hostTimeUnit;
    const StandardOutputToError keepOutputClean;
    return host::PluginInstance::Create(target.plugin, target.context, settings, error);
}

bool ProcessDemoFrames(host::PluginInstance& instance, int first, int count, std::string* error) {
    const std::uint32_t width = instance.Output().width, height = instance.Output().height;
    DemoScene scene(static_cast<int>(width), static_cast<int>(height));
    host::Picture picture = host::Picture::Blank(width, height);
    for (int frame = first; frame < first + count; ++frame) {
        const host::FrameTiming timing = TimingOfFrame(frame, kFps, 120.0);
        if (!scene.Draw(timing.hostTime, picture.rgba.data())) {
            *error =
                "the test picture cannot be drawn at " + std::to_string(width) + "x" + std::to_string(height);
            return false;
        }
        if (!instance.ProcessFrame(picture, timing, error)) return false;
    }
    return true;
}

void NoteViolations(const std::vector<std::string>& violations, CheckResult* result) {
    for (std::size_t i = 0; i < violations.size() && i < kMaxViolationLines; ++i)
        result->Note(Verdict::Fail, violations[i]);
    if (violations.size() > kMaxViolationLines) {
        result->Note(Verdict::Fail, "... and " + std::to_string(violations.size() - kMaxViolationLines) +
                                        " more differences");
    }
}

}  // namespace ffhost
