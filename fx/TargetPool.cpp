#include "TargetPool.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "Platform.h"
#include "ffglex/ContextObjects.h"

namespace orv::fx {

struct PoolEntry {
    void* context = nullptr;
    int width = 0;
    int height = 0;
    GLenum internalFormat = GL_RGBA8;
    int references = 0;
    RenderTarget target;

    bool Matches(void* wantedContext, int wantedWidth, int wantedHeight) const {
        return context == wantedContext && width == wantedWidth && height == wantedHeight &&
               internalFormat == GL_RGBA8 && target.Exists();
    }
};

namespace {

// Entries live behind pointers so that handles stay valid while others are removed.
std::vector<std::unique_ptr<PoolEntry>>& Entries() {
    static std::vector<std::unique_ptr<PoolEntry>> entries;
    return entries;
}

// Hosts that render on several GL threads at once share the list; entries of different contexts
// never share GL objects, so the lock only guards the list and the reference counts.
std::mutex& PoolMutex() {
    static std::mutex mutex;
    return mutex;
}

// The last reference removes the entry; called with the pool locked.
void DropReference(PoolEntry* entry) {
    if (entry == nullptr || --entry->references > 0) return;
    auto& entries = Entries();
    auto position = std::find_if(entries.begin(), entries.end(),
                                 [&](const auto& candidate) { return candidate.get() == entry; });
    if (position == entries.end()) return;
    std::unique_ptr<PoolEntry> removed = std::move(*position);
    entries.erase(position);
    // The names mean nothing, or another object, on any other context: they wait for their own.
    RenderTarget& target = removed->target;
    ffglex::DeleteOnContext(removed->context, ffglex::ContextObject::Framebuffer, &target.framebuffer, 1);
    ffglex::DeleteOnContext(removed->context, ffglex::ContextObject::Texture, &target.texture, 1);
}

const RenderTarget kNoTarget{};

}  // namespace

const RenderTarget& PoolHandle::Target() const { return entry_ ? entry_->target : kNoTarget; }

bool PoolHandle::Acquire(int width, int height) {
    void* context = platform::CurrentGLContext();
    if (context == nullptr) return false;
    std::lock_guard<std::mutex> lock(PoolMutex());
    if (entry_ && entry_->Matches(context, width, height)) return true;
    DropReference(entry_);
    entry_ = nullptr;

    auto& entries = Entries();
    auto match = std::find_if(entries.begin(), entries.end(),
                              [&](const auto& entry) { return entry->Matches(context, width, height); });
    if (match != entries.end()) {
        ++(*match)->references;
        entry_ = match->get();
        return true;
    }

    auto entry = std::make_unique<PoolEntry>();
    entry->context = context;
    entry->width = width;
    entry->height = height;
    entry->references = 1;
    if (!CreateTarget(entry->target, width, height, GL_RGBA8)) return false;
    entry_ = entry.get();
    entries.push_back(std::move(entry));
    return true;
}

void PoolHandle::Release() {
    std::lock_guard<std::mutex> lock(PoolMutex());
    DropReference(entry_);
    entry_ = nullptr;
}

std::vector<PoolEntryInfo> PoolSnapshot() {
    std::lock_guard<std::mutex> lock(PoolMutex());
    std::vector<PoolEntryInfo> snapshot;
    for (const auto& entry : Entries()) {
        snapshot.push_back(
            {entry->context, entry->width, entry->height, entry->references, entry->target.texture});
    }
    return snapshot;
}

}  // namespace orv::fx
