// Counts the heap allocations one thread makes in code outside the GL driver: malloc,
// calloc and realloc, and every form of operator new, which allocates through malloc. What a
// driver allocates for its own work (Mesa's llvmpipe bins every draw) is not the caller's to
// avoid, so allocations whose nearest caller beyond the C and C++ runtimes lies in the driver
// are left out, and so is every thread but the one that watches. Linking this file replaces the
// allocator entry points of the test executable.
#pragma once

namespace orv::test {

// False under AddressSanitizer, which owns the allocator: nothing is counted there.
bool AllocationCountingAvailable();

// Counts the allocations of the thread that made it, while it lives; one at a time.
class AllocationWatch {
public:
    AllocationWatch();
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    long Count() const;
};

}  // namespace orv::test
