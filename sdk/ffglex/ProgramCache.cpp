/*
 * Keeps one list of shared programs: a caller builds the key with MakeKey and tries Acquire; on a
 * miss it compiles and calls Add with a use count of one. Each user later calls Release once, and
 * the entry and its program go when the count reaches zero.
 */
#include "ffglex/ProgramCache.h"

#include <algorithm>

namespace ffglex {

ProgramCache& ProgramCache::Instance() {
    static ProgramCache cache;
    return cache;
}

std::string ProgramCache::MakeKey(const std::string& vertex, const std::string& geometry,
                                  const std::string& fragment) {
    std::string key;
    key.reserve(vertex.size() + geometry.size() + fragment.size() + 3);
    for (const std::string* text : {&vertex, &geometry, &fragment}) {
        key += *text;
        // The separator keeps texts that differ only in where one stage ends apart: "ab" then "c"
        // and "a" then "bc" give different keys.
        key += '\x01';
    }
    return key;
}

GLuint ProgramCache::Acquire(void* context, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Entry& entry : entries_) {
        // glIsProgram passes over an entry whose program no longer exists, so the call reports a
        // miss and the caller compiles anew.
        if (entry.context == context && entry.key == key && glIsProgram(entry.program)) {
            ++entry.useCount;
            return entry.program;
        }
    }
    return 0;
}

void ProgramCache::Add(void* context, std::string key, GLuint program) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back({context, std::move(key), program, 1});
}

void ProgramCache::Release(void* context, GLuint program) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.context == context && entry.program == program;
    });
    if (it == entries_.end()) return;
    if (--it->useCount > 0) return;
    if (glIsProgram(it->program)) glDeleteProgram(it->program);
    entries_.erase(it);
}

std::vector<ProgramCache::EntryInfo> ProgramCache::Snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<EntryInfo> snapshot;
    for (const Entry& entry : entries_) snapshot.push_back({entry.context, entry.program, entry.useCount});
    return snapshot;
}

}  // namespace ffglex
