// The unit of the time a host sends with code 20: milliseconds, as the hosts in use count, or
// seconds, as the interface describes.
#pragma once

namespace host {

enum class HostTimeUnit { Milliseconds, Seconds };

inline const char* HostTimeUnitName(HostTimeUnit unit) {
    return unit == HostTimeUnit::Seconds ? "seconds" : "milliseconds";
}

// Host time in seconds expressed in `unit`.
inline double HostTimeIn(HostTimeUnit unit, double seconds) {
    return unit == HostTimeUnit::Seconds ? seconds : seconds * 1000.0;
}

}  // namespace host
