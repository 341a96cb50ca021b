// Marks each labelled section of a frame ("stab", "fields", ...) as a GL debug group, so that a
// host listening to the debug output (ffhost bench, a GPU debugger) sees where each begins and
// ends. Only while the host has debug output switched on: otherwise no call is made, so a
// normal frame pays nothing. Skipped where the GL lacks debug groups or the host's group stack
// has no room; the groups are always balanced by the end of the frame.
#pragma once

namespace orv::fx {

class SectionMarkers {
public:
    // Closes the open group, if any, and opens one for this section.
    void Begin(const char* label);
    // Closes the open group, if any.
    void End();

private:
    bool decided_ = false;
    bool enabled_ = false;
    bool open_ = false;
};

}  // namespace orv::fx
