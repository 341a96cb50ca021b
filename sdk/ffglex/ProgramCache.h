// Process-wide cache of linked GL programs, keyed by GL context and source texts, so instances
// that compile identical texts in one context share one program. One mutex guards the list; it
// is never held while a program compiles, so two instances missing at once may both compile.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace ffglex {

class ProgramCache {
public:
    static ProgramCache& Instance();

    // The key of a program: its texts, each followed by the byte 0x01.
    static std::string MakeKey(const std::string& vertex, const std::string& geometry,
                               const std::string& fragment);

    // On a hit, raises the entry's use count and returns its program; 0 on a miss.
    GLuint Acquire(void* context, const std::string& key);
    void Add(void* context, std::string key, GLuint program);
    // Lowers the use count; the last user deletes the program.
    void Release(void* context, GLuint program);

    struct EntryInfo {
        void* context;
        GLuint program;
        int useCount;
    };
    // A read-only look at the cache, in order, for tests and diagnostics.
    std::vector<EntryInfo> Snapshot() const;

private:
    struct Entry {
        void* context;
        std::string key;
        GLuint program;
        int useCount;
    };

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace ffglex
