// The process-wide target pool taken and given back from two threads at once, each with its own
// GL context. The instance registry's lock orders the plug-in's own calls, so the test through
// plugMain cannot see a pool without its lock; this one drives the pool directly.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GLContext.h"
#include "TargetPool.h"

namespace orv::test {
namespace {

constexpr int kLoops = 300;

// Two handles share one entry per size; sizes change every loop, so entries come and go.
void AcquireAndRelease(std::vector<std::string>* failures) {
    std::string error;
    auto context = host::GLContext::Create(&error);
    if (!context) return failures->push_back(error);
    for (int loop = 0; loop < kLoops; ++loop) {
        const int width = 32 + 16 * (loop % 4);
        fx::PoolHandle first;
        fx::PoolHandle second;
        if (!first.Acquire(width, 16) || !second.Acquire(width, 16))
            failures->push_back("acquire failed at loop " + std::to_string(loop));
        if (first.Target().texture != second.Target().texture)
            failures->push_back("one context and size got two entries at loop " + std::to_string(loop));
        first.Release();
        second.Release();
    }
}

TEST(TwoContexts, TargetPoolKeepsItsEntriesWhenTwoThreadsAcquireAndRelease) {
    std::vector<std::string> failures[2];
    std::thread a(AcquireAndRelease, &failures[0]);
    std::thread b(AcquireAndRelease, &failures[1]);
    a.join();
    b.join();
    for (const auto& thread : failures) {
        for (const std::string& failure : thread) ADD_FAILURE() << failure;
    }
    EXPECT_TRUE(fx::PoolSnapshot().empty()) << "entries were left behind";
}

}  // namespace
}  // namespace orv::test
