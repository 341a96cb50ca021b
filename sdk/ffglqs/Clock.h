// The clock behind the `time`, `deltaTime` and `frame` uniforms. With the environment variable
// FX_DEMO_CLOCK present (any value), time follows the host's transport so renders repeat frame
// for frame; otherwise it is time since the instance was constructed, on a monotonic clock so
// that setting the system's time (network time, a user) never makes deltaTime negative or huge.
#pragma once

#include <chrono>

namespace ffglqs {

struct ClockState {
    float time = 0.0f;
    float deltaTime = 0.0f;
    int frame = 0;
    float lastTime = 0.0f;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// Looked up once per process, on first use.
bool DemoClockEnabled();

// Host time modulo 4096 s; the step never goes backwards and never exceeds a quarter second.
void AdvanceDemoClock(ClockState& clock, double hostTime);
void AdvanceWallClock(ClockState& clock, std::chrono::steady_clock::time_point now);
// hostTime in seconds.
void AdvanceClock(ClockState& clock, double hostTime);

}  // namespace ffglqs
