/*
 * Keeps the names of GL objects that could not be deleted on their own context and deletes them
 * once that context is current. One process-wide list, guarded by a mutex, holds each name with
 * its context and kind. An atomic copy of the list's size lets DeleteKeptForCurrentContext return
 * without locking when nothing is kept. DeleteOnContext either deletes at once or appends to the
 * list, and DeleteKeptForCurrentContext removes and deletes the entries of the current context.
 */
#include "ffglex/ContextObjects.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "Platform.h"

namespace ffglex {
namespace {

struct KeptName {
    void* context;
    ContextObject kind;
    GLuint name;
};

// Hosts may call from several GL threads; frames on a context with nothing kept only read the count.
struct KeptNames {
    std::mutex mutex;
    std::vector<KeptName> names;
    // Written only under the mutex, after each change to names, and read without it as a quick
    // check for an empty list.
    std::atomic<std::size_t> count{0};
};

KeptNames& Kept() {
    static KeptNames kept;
    return kept;
}

void Delete(ContextObject kind, const GLuint* names, GLsizei count) {
    switch (kind) {
        case ContextObject::Texture: glDeleteTextures(count, names); break;
        case ContextObject::Framebuffer: glDeleteFramebuffers(count, names); break;
        case ContextObject::VertexArray: glDeleteVertexArrays(count, names); break;
        case ContextObject::Query: glDeleteQueries(count, names); break;
    }
}

}  // namespace

void DeleteOnContext(void* context, ContextObject kind, const GLuint* names, std::size_t count) {
    if (names == nullptr || count == 0) return;
    if (context != nullptr && context == platform::CurrentGLContext()) {
        for (std::size_t i = 0; i < count; ++i) {
            if (names[i] != 0) Delete(kind, &names[i], 1);
        }
        return;
    }
    // Names of no context were never made on one: there is nothing to delete.
    if (context == nullptr) return;
    KeptNames& kept = Kept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    for (std::size_t i = 0; i < count; ++i) {
        if (names[i] != 0) kept.names.push_back({context, kind, names[i]});
    }
    kept.count = kept.names.size();
}

void DeleteKeptForCurrentContext() {
    KeptNames& kept = Kept();
    if (kept.count == 0) return;
    void* context = platform::CurrentGLContext();
    if (context == nullptr) return;
    std::lock_guard<std::mutex> lock(kept.mutex);
    // stable_partition moves the current context's names to the end and keeps the others in their
    // order, so one range can be deleted and then erased.
    const auto others = std::stable_partition(kept.names.begin(), kept.names.end(),
                                              [context](const KeptName& k) { return k.context != context; });
    for (auto it = others; it != kept.names.end(); ++it) Delete(it->kind, &it->name, 1);
    kept.names.erase(others, kept.names.end());
    kept.count = kept.names.size();
}

std::size_t KeptForContext(void* context) {
    KeptNames& kept = Kept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    return static_cast<std::size_t>(std::count_if(
        kept.names.begin(), kept.names.end(), [context](const KeptName& k) { return k.context == context; }));
}

}  // namespace ffglex
