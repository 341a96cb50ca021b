// The process's resident memory, for checking that a long run does not grow.
#pragma once

namespace orv::soak {

// Resident set size in bytes, after handing the allocator's free memory back to the system so
// that only memory in use is counted; 0 when unknown.
long ResidentBytes();

}  // namespace orv::soak
