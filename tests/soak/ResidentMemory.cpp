/*
 * Reads the resident page count, the second field of /proc/self/statm, and multiplies it by the
 * system page size.
 */
#include "ResidentMemory.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>

namespace orv::soak {

long ResidentBytes() {
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long totalPages = 0;
    long residentPages = 0;
    if (!(statm >> totalPages >> residentPages)) return 0;
    return residentPages * sysconf(_SC_PAGESIZE);
}

}  // namespace orv::soak
