/*
 * Advances a ClockState once per frame: from host time when FX_DEMO_CLOCK is set, or else from the
 * steady clock measured from the state's start.
 */
#include "ffglqs/Clock.h"

#include <cmath>
#include <cstdlib>

namespace ffglqs {

namespace {
constexpr double kDemoClockWrap = 4096.0;
constexpr float kMaxDemoStep = 0.25f;
}  // namespace

bool DemoClockEnabled() {
    static const bool enabled = std::getenv("FX_DEMO_CLOCK") != nullptr;
    return enabled;
}

void AdvanceDemoClock(ClockState& clock, double hostTime) {
    ++clock.frame;
    // Floor modulo keeps the result in [0, 4096) even for negative times: -1 gives -1 - (-1 x
    // 4096) = 4095.
    const double wrapped = hostTime - std::floor(hostTime / kDemoClockWrap) * kDemoClockWrap;
    const float t = static_cast<float>(wrapped);
    float delta = t - clock.lastTime;
    if (delta > kMaxDemoStep) delta = kMaxDemoStep;
    // Written as a negated comparison so that a NaN delta also becomes 0, as does a backward jump
    // when time wraps or the host rewinds.
    if (!(delta > 0.0f)) delta = 0.0f;
    clock.deltaTime = delta;
    clock.lastTime = t;
    clock.time = t;
}

void AdvanceWallClock(ClockState& clock, std::chrono::steady_clock::time_point now) {
    ++clock.frame;
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now - clock.start).count();
    const float t = static_cast<float>(nanoseconds) / 1000000.0f / 1000.0f;
    clock.deltaTime = t - clock.lastTime;
    clock.lastTime = t;
    clock.time = t;
}

void AdvanceClock(ClockState& clock, double hostTime) {
    if (DemoClockEnabled()) {
        AdvanceDemoClock(clock, hostTime);
    } else {
        AdvanceWallClock(clock, std::chrono::steady_clock::now());
    }
}

}  // namespace ffglqs
