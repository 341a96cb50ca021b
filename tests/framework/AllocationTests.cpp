// Once sizes are stable a frame allocates nothing: heap allocations outside the GL driver are
// counted while steady frames of a test effect run through plugMain.
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "InProcessHost.h"

namespace {

using namespace orv::test;

// An opaque block half the height tall and a quarter of the width wide, shifted right by `frame`
// pixels, so inputs differ while their size stays; e.g. at 160x90 and frame 2, x runs 42 to 81 and
// y 22 to 66.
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
    // Counting is unavailable when a sanitizer replaces the allocator.
    if (!AllocationCountingAvailable()) GTEST_SKIP() << "the sanitizer owns the allocator";
    struct Case {
        const char* what;
        const char* param;
        float value;
    };
    // Each case reaches one frame path through a single parameter; a null name keeps the defaults.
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
        // All eight pictures are made before the watch starts, so building them is not counted.
        for (int i = 0; i < 8; ++i) pictures.push_back(Figure(160, 90, i));
        // The first four frames let targets, programs and fields reach their steady sizes outside
        // the watch.
        for (int i = 0; i < 4; ++i) ASSERT_EQ(host.Frame(effect, pictures[i], i / 60.0), FF_SUCCESS);

        {
            // Only allocations made while the watch is in scope are counted, so frames 4 to 7 must
            // allocate nothing.
            const AllocationWatch watch;
            for (int i = 4; i < 8; ++i) ASSERT_EQ(host.Frame(effect, pictures[i], i / 60.0), FF_SUCCESS);
            EXPECT_EQ(watch.Count(), 0) << c.what;
        }
        host.Deinstantiate(effect);
    }
}

}  // namespace
