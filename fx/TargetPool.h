// Process-wide pool of GL_RGBA8 scratch targets, shared by every instance on one GL context that
// asks for the same size. An entry's content is only valid within the frame that cleared it.
// Guarded by one lock, for hosts that render on several GL threads at once.
#pragma once

#include <vector>

#include "RenderTarget.h"

namespace orv::fx {

struct PoolEntry;

// One instance's reference to a pool entry, or empty. Not copyable: every handle counts once.
// Released explicitly (Release), never by the destructor.
class PoolHandle {
public:
    PoolHandle() = default;
    PoolHandle(const PoolHandle&) = delete;
    PoolHandle& operator=(const PoolHandle&) = delete;

    bool Empty() const { return entry_ == nullptr; }
    // The shared target; an empty record when the handle is empty.
    const RenderTarget& Target() const;

    // Points the handle at a target of this size on the current GL context: keeps the entry it
    // already has when that fits, else drops it and shares a matching entry or creates one. Fails
    // with the handle empty and no entry left behind when the target cannot be made (including
    // zero, negative or oversized sides); fails without touching anything when no context is
    // current.
    bool Acquire(int width, int height);

    // Empties the handle; the last reference deletes the entry's GL objects. Those are deleted
    // only while the entry's own context is current: a release on another context never deletes
    // names there, and leaves them for the entry's context (ffglex::DeleteOnContext).
    void Release();

private:
    PoolEntry* entry_ = nullptr;
};

// A read-only look at the pool, in pool order, for tests and diagnostics.
struct PoolEntryInfo {
    void* context;
    int width;
    int height;
    int references;
    GLuint texture;
};
std::vector<PoolEntryInfo> PoolSnapshot();

}  // namespace orv::fx
