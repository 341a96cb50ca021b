// The calendar time of this moment in the user's time zone, for time stamps in log lines.
#pragma once

#include <ctime>

namespace platform {

// Fills `local` with the local date and time now (64-bit time on every system); false when
// `local` is null or the time cannot be converted.
bool LocalTimeNow(std::tm* local);

}  // namespace platform
