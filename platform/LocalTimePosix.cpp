/*
 * POSIX: converts the current time with reentrant localtime_r straight into the caller's struct.
 */
#include <time.h>

#include "LocalTime.h"

namespace platform {

bool LocalTimeNow(std::tm* local) {
    if (!local) return false;
    const std::time_t now = std::time(nullptr);
    return localtime_r(&now, local) != nullptr;
}

}  // namespace platform
