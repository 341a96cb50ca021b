#include "AllocationCounter.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cstddef>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define ORV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

std::atomic<bool> watching{false};
std::atomic<long> allocations{0};

}  // namespace

#if !defined(ORV_ADDRESS_SANITIZER)

namespace {

thread_local bool classifying = false;
// Only the thread that made the watch counts: the driver's own threads (Mesa writes its disk
// shader cache from one) allocate at times that have nothing to do with the frame.
thread_local bool onWatchingThread = false;

bool ModuleNameContains(const char* name, const char* const* parts) {
    for (const char* const* part = parts; *part != nullptr; ++part) {
        if (std::strstr(name, *part) != nullptr) return true;
    }
    return false;
}

// The GL driver's modules by name: Mesa's DRI drivers and gallium, its LLVM, and GL dispatch.
bool InDriver(const char* module) {
    static const char* const kDriverModules[] = {"_dri.so",  "libgallium", "libLLVM",
                                                 "libglapi", "libGLX",     "libGLdispatch",
                                                 "libEGL",   "libOpenGL",  nullptr};
    return ModuleNameContains(module, kDriverModules);
}

// The allocator's own layers: the C and C++ runtimes.
bool InRuntime(const char* module) {
    static const char* const kRuntimeModules[] = {"libc.so", "libstdc++", nullptr};
    return ModuleNameContains(module, kRuntimeModules);
}

// Walks out of the counter itself (this module) and the allocator's layers; the first caller
// beyond them decides.
bool CalledFromDriver() {
    Dl_info self;
    if (dladdr(reinterpret_cast<void*>(&CalledFromDriver), &self) == 0) return false;
    void* frames[16];
    const int depth = backtrace(frames, 16);
    bool leftCounter = false;
    for (int i = 0; i < depth; ++i) {
        Dl_info info;
        if (dladdr(frames[i], &info) == 0 || info.dli_fname == nullptr) continue;
        if (!leftCounter && info.dli_fbase == self.dli_fbase) continue;
        leftCounter = true;
        if (InRuntime(info.dli_fname)) continue;
        return InDriver(info.dli_fname);
    }
    return false;
}

void Count() {
    if (!watching.load(std::memory_order_relaxed) || !onWatchingThread || classifying) return;
    classifying = true;
    if (!CalledFromDriver()) allocations.fetch_add(1, std::memory_order_relaxed);
    classifying = false;
}

}  // namespace

// glibc's own entry points: the memory stays in glibc's heap, so free, operator delete and
// every allocator this file does not replace (posix_memalign, aligned_alloc) keep working on it.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* pointer, std::size_t size);

#define ORV_EXPORTED __attribute__((visibility("default")))

extern "C" ORV_EXPORTED void* malloc(std::size_t size) noexcept {
    Count();
    return __libc_malloc(size);
}

extern "C" ORV_EXPORTED void* calloc(std::size_t count, std::size_t size) noexcept {
    Count();
    return __libc_calloc(count, size);
}

extern "C" ORV_EXPORTED void* realloc(void* pointer, std::size_t size) noexcept {
    Count();
    return __libc_realloc(pointer, size);
}

#endif

namespace {

void WatchThisThread(bool on) {
#if defined(ORV_ADDRESS_SANITIZER)
    static_cast<void>(on);
#else
    onWatchingThread = on;
#endif
}

}  // namespace

namespace orv::test {

bool AllocationCountingAvailable() {
#if defined(ORV_ADDRESS_SANITIZER)
    return false;
#else
    return true;
#endif
}

AllocationWatch::AllocationWatch() {
    // The unwinder loads on its first use, allocating; that must not happen while counting.
    void* frame[1];
    backtrace(frame, 1);
    allocations.store(0);
    WatchThisThread(true);
    watching.store(true);
}

AllocationWatch::~AllocationWatch() {
    watching.store(false);
    WatchThisThread(false);
}

long AllocationWatch::Count() const { return allocations.load(); }

}  // namespace orv::test
