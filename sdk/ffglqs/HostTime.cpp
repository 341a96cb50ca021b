#include "ffglqs/HostTime.h"

#include <cmath>
#include <limits>

namespace ffglqs {

namespace {

// Beyond this no host counts (3 x 10^4 years in milliseconds): thumbnail renders send values
// such as -6.3e66 on their first frames, which must not reach the clocks.
constexpr double kLargestHostTime = 1e15;
// A step of a frame in seconds falls in [1/1000, 2]; in milliseconds in (2, 1000]. Real frames
// (1/240 s to 1/15 s) sit far inside both.
constexpr double kShortestSecondsStep = 0.001;
constexpr double kLongestSecondsStep = 2.0;
constexpr double kLongestMillisecondsStep = 1000.0;
// A single scrub or pause of the timeline looks like a frame in the other unit; only this many
// such steps in a row, with no step of the current unit between them, change the unit.
constexpr int kVotesToChangeUnit = 20;

constexpr double kNoStep = std::numeric_limits<double>::quiet_NaN();

HostTimeUnit UnitOfStep(double step) {
    if (step >= kShortestSecondsStep && step <= kLongestSecondsStep) return HostTimeUnit::Seconds;
    if (step > kLongestSecondsStep && step <= kLongestMillisecondsStep) return HostTimeUnit::Milliseconds;
    return HostTimeUnit::Unknown;
}

double UnitsPerSecond(HostTimeUnit unit) { return unit == HostTimeUnit::Milliseconds ? 1000.0 : 1.0; }

}  // namespace

void HostTimeReader::Vote(double step) {
    const HostTimeUnit vote = UnitOfStep(step);
    if (vote == HostTimeUnit::Unknown) return;
    if (unit_ == HostTimeUnit::Unknown || vote == unit_) {
        unit_ = vote;
        contraryVotes_ = 0;
    } else if (++contraryVotes_ >= kVotesToChangeUnit) {
        unit_ = vote;
        contraryVotes_ = 0;
    }
}

HostSeconds HostTimeReader::Read(double hostTime) {
    if (!std::isfinite(hostTime) || std::fabs(hostTime) > kLargestHostTime) return {lastSeconds_, kNoStep};
    const bool hadLast = hasLast_;
    const double rawStep = hostTime - last_;
    if (hadLast) Vote(rawStep);
    hasLast_ = true;
    last_ = hostTime;
    // Until a step shows the unit, the time is read as the interface's seconds.
    const double units = UnitsPerSecond(unit_);
    lastSeconds_ = hostTime / units;
    return {lastSeconds_, hadLast ? rawStep / units : kNoStep};
}

}  // namespace ffglqs
