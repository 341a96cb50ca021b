// The host's time of each frame in seconds, whether the host counts seconds (as the interface
// says) or milliseconds (as most hosts do): the unit shows in the steps between frames, since a
// real frame lasts between about 1/240 s and 1/15 s, so the two units cannot be confused.
#pragma once

namespace ffglqs {

enum class HostTimeUnit { Unknown, Seconds, Milliseconds };

struct HostSeconds {
    // The host's time in seconds; read as seconds until a step has shown the unit.
    double now = 0.0;
    // Seconds since the previous frame's time; NaN when there is none (first frame, or a value
    // that is no time at all).
    double step = 0.0;
};

class HostTimeReader {
public:
    // Called once per frame with the value of the last set-time call.
    HostSeconds Read(double hostTime);
    HostTimeUnit Unit() const { return unit_; }

private:
    void Vote(double step);

    HostTimeUnit unit_ = HostTimeUnit::Unknown;
    int contraryVotes_ = 0;
    bool hasLast_ = false;
    double last_ = 0.0;
    double lastSeconds_ = 0.0;
};

}  // namespace ffglqs
