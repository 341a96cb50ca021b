// Times the labelled sections of a plug-in's frame. A plug-in that wraps each section in a GL debug
// group ("stab", "fields", ...) announces its bounds through the debug output; at every bound the
// clock waits for the GPU (glFinish) and reads the monotonic and the process CPU clock, so each
// section is charged with its own work. Plug-ins without debug groups simply report no sections.
//
// The waits happen inside the GL's debug callback, where OpenGL promises nothing
// about GL calls; Mesa releases its debug lock before calling back, so this is meant for Mesa
// (llvmpipe on Linux and under Wine), where ffhost runs.
#pragma once

#include <string>
#include <vector>

namespace ffhost {

struct SectionTime {
    std::string label;
    double wallMs = 0.0;
    double cpuMs = 0.0;
};

class SectionClock {
public:
    // Listens on the current context; false when its GL has no debug output.
    bool Attach();
    // Stops listening; the context must still be current.
    void Detach();

    // Forgets the previous frame's sections; call right before the frame.
    void StartFrame();
    // The outermost groups opened and closed since StartFrame, in order.
    const std::vector<SectionTime>& Sections() const { return sections_; }

    // Called by the GL for each debug message.
    void OnGroupPush(const char* label, int length);
    void OnGroupPop();

private:
    std::vector<SectionTime> sections_;
    int depth_ = 0;
    double openWall_ = 0.0;
    double openCpu_ = 0.0;
    bool attached_ = false;
};

}  // namespace ffhost
