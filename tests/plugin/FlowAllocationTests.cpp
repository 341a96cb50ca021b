// Once sizes are stable a frame of the product allocates nothing on the heap: malloc, calloc,
// realloc and operator new outside the GL driver are counted while steady 1080p frames run
// through the built library, on each of its frame paths.
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "AllocationCounter.h"
#include "FlowFixture.h"

namespace orv::test {
namespace {

class FlowAllocationTest : public FlowInstanceTest {};

void* volatile kept = nullptr;

TEST(AllocationWatch, CountsEachAllocatorEntryOutsideTheDriver) {
    if (!AllocationCountingAvailable()) GTEST_SKIP() << "the sanitizer owns the allocator";
    const AllocationWatch watch;
    kept = std::malloc(16);
    std::free(kept);
    kept = std::calloc(2, 8);
    kept = std::realloc(kept, 64);
    std::free(kept);
    kept = new int[4];
    delete[] static_cast<int*>(kept);
    EXPECT_EQ(watch.Count(), 4);
}

// The driver allocates on threads of its own (Mesa's disk shader cache writer, for one) whenever
// it likes; only the thread that draws the frame is the caller's to keep quiet.
TEST(AllocationWatch, LeavesOtherThreadsOut) {
    if (!AllocationCountingAvailable()) GTEST_SKIP() << "the sanitizer owns the allocator";
    std::atomic<int> stage{0};
    std::thread other([&stage] {
        while (stage.load() != 1) std::this_thread::yield();
        kept = std::malloc(32);
        std::free(kept);
        stage.store(2);
    });
    {
        const AllocationWatch watch;
        stage.store(1);
        while (stage.load() != 2) std::this_thread::yield();
        EXPECT_EQ(watch.Count(), 0);
        kept = std::malloc(32);
        std::free(kept);
        EXPECT_EQ(watch.Count(), 1);
    }
    other.join();
}

TEST_F(FlowAllocationTest, SteadyFullHDFramesAllocateNothing) {
    if (!AllocationCountingAvailable()) GTEST_SKIP() << "the sanitizer owns the allocator";
    struct Case {
        const char* what;
        const char* param;
        float value;
    };
    const Case cases[] = {{"direct", nullptr, 0.0f},
                          {"render scale 50%", "Render_Scale", 3.0f},
                          {"motion reveal", "Motion_Mode", 1.0f},
                          {"Studio 3D", "Studio_3D", 1.0f}};
    const std::vector<host::Picture> pictures = {KeyedFigure(1920, 1080, -0.05f),
                                                 KeyedFigure(1920, 1080, 0.05f)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto instance = MakeInstance(1920, 1080);
        ASSERT_NE(instance, nullptr);
        std::string error;
        if (c.param != nullptr) {
            ASSERT_TRUE(instance->SetParameter(c.param, c.value, &error)) << error;
        }
        host::FrameTiming timing;
        const auto frame = [&](int i) {
            timing.hostTime = (i + 1) / 60.0;
            return instance->ProcessFrame(pictures[i % 2], timing, &error);
        };
        // Steady from the fifth frame: the first three each compile a main-program variant after
        // drawing, and a program's first frame learns where its uniforms are.
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(frame(i)) << error;

        {
            const AllocationWatch watch;
            for (int i = 4; i < 7; ++i) ASSERT_TRUE(frame(i)) << error;
            EXPECT_EQ(watch.Count(), 0);
        }
        Release(instance);
    }
}

}  // namespace
}  // namespace orv::test
