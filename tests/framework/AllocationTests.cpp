// Once sizes are stable a frame allocates nothing: every C++ allocation in this process is
// counted while steady frames run through plugMain.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "InProcessHost.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace orv::test;

host::Picture Figure(std::uint32_t width, std::uint32_t height, int frame) {
    host::Picture picture = host::Picture::Blank(width, height);
    for (std::uint32_t y = height / 4; y < height * 3 / 4; ++y) {
        for (std::uint32_t x = width / 4 + frame; x < width / 2 + frame; ++x) {
            std::uint8_t* p = picture.Pixel(x, y);
            p[0] = 180;
            p[1] = static_cast<std::uint8_t>(x * 3);
            p[2] = 90;
            p[3] = 255;
        }
    }
    return picture;
}

TEST(SteadyFrames, AllocateNothing) {
    struct Case {
        const char* what;
        const char* param;
        float value;
    };
    for (const Case& c : {Case{"direct", nullptr, 0}, Case{"scaled with blit", "Render_Scale", 3},
                          Case{"motion reveal", "Motion_Mode", 1}, Case{"debris", "Material", 9}}) {
        InProcessHost host(160, 90);
        ASSERT_TRUE(host.Ready());
        ProbeRecipe recipe;
        recipe.make3D = true;
        SetNextProbe(recipe);
        ProbeEffect* effect = host.Instantiate();
        ASSERT_NE(effect, nullptr);
        if (c.param != nullptr) effect->FindParam(c.param)->SetValue(c.value);
        std::vector<host::Picture> pictures;
        for (int i = 0; i < 8; ++i) pictures.push_back(Figure(160, 90, i));
        for (int i = 0; i < 4; ++i) ASSERT_EQ(host.Frame(effect, pictures[i], i / 60.0), FF_SUCCESS);

        const long before = allocations.load();
        for (int i = 4; i < 8; ++i) ASSERT_EQ(host.Frame(effect, pictures[i], i / 60.0), FF_SUCCESS);
        EXPECT_EQ(allocations.load() - before, 0) << c.what;
        host.Deinstantiate(effect);
    }
}

}  // namespace
