/*
 * Windows: converts 64-bit time with _localtime64.
 */
#include <time.h>

#include "LocalTime.h"

namespace platform {

bool LocalTimeNow(std::tm* local) {
    if (!local) return false;
    const __time64_t now = _time64(nullptr);
    const std::tm* converted = _localtime64(&now);
    if (!converted) return false;
    *local = *converted;
    return true;
}

}  // namespace platform
