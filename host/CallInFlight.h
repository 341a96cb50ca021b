// Which plug-in call is running right now, kept where a crash handler or a watchdog can read it
// without locks: the function code and, during a frame, the frame's index.
#pragma once

#include <cstdint>

#include "FFGLTypes.h"

namespace host {

struct CallInFlight {
    bool active = false;
    FFUInt32 code = 0;
    std::int64_t frame = -1;  // -1 outside a frame
};

// What is running now. Safe to call from a signal handler.
CallInFlight CurrentCall();

// Marks the call to plugMain that starts or ends now.
void BeginCall(FFUInt32 code);
void EndCall();

// Marks the frame whose calls (beat, time, process) follow; -1 once it is done.
void SetFrameInFlight(std::int64_t frame);

}  // namespace host
