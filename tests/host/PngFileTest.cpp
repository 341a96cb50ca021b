/*
 * Tests the host's PNG reader and writer and its conversions between straight and premultiplied
 * alpha. In memory a picture holds premultiplied RGBA with row 0 at the bottom, while the file
 * holds straight alpha with the top row first. SavePng unpremultiplies and flips, and LoadPicture
 * does the reverse. stb_image is used directly, both to check what lands in a file and to write
 * files the host did not make. A fixture gives each test its own temporary folder, named after the
 * test and removed before and after it.
 */
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "PngFile.h"

namespace {

using Pixel = std::array<std::uint8_t, 4>;

class PngFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name keeps folders apart, and removing first clears anything a crashed
        // earlier run left behind.
        directory_ = std::filesystem::temp_directory_path() / ("orv_host_png_" + std::string(test->name()));
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }
    std::string PathOf(const char* name) const { return (directory_ / name).string(); }

    std::filesystem::path directory_;
};

// Runs the host conversion on one pixel and returns the converted copy; Straight below does the
// same in the other direction.
Pixel Premultiplied(Pixel straight) {
    host::PremultiplyPixels(straight.data(), 1);
    return straight;
}

Pixel Straight(Pixel premultiplied) {
    host::UnpremultiplyPixels(premultiplied.data(), 1);
    return premultiplied;
}

TEST(AlphaConversion, RoundsToNearestAndClearsInvisibleColour) {
    struct Case {
        Pixel from, to;
    };
    // Colour times alpha over 255, rounded to nearest: 128 × 128 / 255 = 64.25 gives 64 and 1 × 51
    // / 255 = 0.2 gives 0; alpha 255 leaves colour unchanged.
    const Case premultiply[] = {
        {{255, 128, 0, 128}, {128, 64, 0, 128}},
        {{200, 100, 1, 51}, {40, 20, 0, 51}},
        {{255, 255, 255, 0}, {0, 0, 0, 0}},
        {{77, 88, 99, 255}, {77, 88, 99, 255}},
    };
    for (const Case& c : premultiply) EXPECT_EQ(Premultiplied(c.from), c.to);
    // Colour times 255 over alpha: 64 × 255 / 128 = 127.5, and 1 × 255 / 3 = 85.
    const Case unpremultiply[] = {
        {{64, 0, 0, 128}, {128, 0, 0, 128}},                                      // 127.5 rounds up
        {{1, 1, 0, 3}, {85, 85, 0, 3}},         {{10, 20, 30, 0}, {0, 0, 0, 0}},  // alpha 0 carries no colour
        {{200, 0, 0, 100}, {255, 0, 0, 100}},  // colour above alpha saturates
        {{77, 88, 99, 255}, {77, 88, 99, 255}},
    };
    for (const Case& c : unpremultiply) EXPECT_EQ(Straight(c.from), c.to);
}

TEST(AlphaConversion, EveryValidPremultipliedPixelSurvivesAStraightRoundTrip) {
    // A premultiplied pixel is valid only when colour ≤ alpha, so the loops cover exactly those
    // pixels. Green takes alpha minus colour, so a second channel runs the other way.
    for (unsigned alpha = 0; alpha <= 255; ++alpha) {
        for (unsigned colour = 0; colour <= alpha; ++colour) {
            const Pixel pixel = {std::uint8_t(colour), std::uint8_t(alpha - colour), 0, std::uint8_t(alpha)};
            // Straight and then premultiplied must give the input back, so a save followed by a
            // load loses no valid premultiplied value.
            ASSERT_EQ(Premultiplied(Straight(pixel)), pixel) << "colour " << colour << " alpha " << alpha;
        }
    }
}

// Valid premultiplied pixels of every kind, in no order the row filters can predict.
host::Picture NoisyPicture(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    host::Picture picture = host::Picture::Blank(width, height);
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        // A linear congruential step; unsigned arithmetic wraps modulo 2^32, so the whole picture
        // is fixed by the seed.
        seed = seed * 1664525u + 1013904223u;
        // The top byte is alpha. Each colour channel takes another byte of the seed modulo alpha +
        // 1, which keeps colour ≤ alpha, and alpha 0 forces colour 0.
        const std::uint8_t alpha = std::uint8_t(seed >> 24);
        for (int c = 0; c < 3; ++c)
            picture.rgba[i + c] = std::uint8_t(alpha ? (seed >> (8 * c)) % (alpha + 1u) : 0);
        picture.rgba[i + 3] = alpha;
    }
    return picture;
}

// The ASSERTs leave only this helper when a save or load fails, and gtest still records the
// failure for the calling test.
void ExpectRoundTrip(const std::string& path, const host::Picture& picture) {
    std::string error;
    ASSERT_TRUE(host::SavePng(path, picture, &error)) << error;
    host::Picture loaded;
    ASSERT_TRUE(host::LoadPicture(path, &loaded, &error)) << error;
    EXPECT_EQ(loaded.width, picture.width);
    EXPECT_EQ(loaded.height, picture.height);
    EXPECT_EQ(loaded.rgba, picture.rgba) << path;
}

TEST_F(PngFileTest, SavedAndLoadedPictureIsIdentical) {
    ExpectRoundTrip(PathOf("round.png"), NoisyPicture(37, 23, 12345));
}

// The writer keeps its buffers from one picture to the next, one set per thread: a smaller
// picture after a larger one, and pictures written on another thread, still come back whole.
TEST_F(PngFileTest, PicturesOfChangingSizesAndThreadsComeBackAsWritten) {
    const struct {
        std::uint32_t width, height;
    } sizes[] = {{640, 360}, {37, 23}, {1, 1}, {3, 700}, {640, 360}};
    std::uint32_t seed = 1;
    // Every size reuses one file name, so each save overwrites the last; 640 × 360 comes back
    // after smaller sizes, and 3 × 700 is tall and narrow.
    for (const auto& size : sizes) {
        ExpectRoundTrip(PathOf("size.png"), NoisyPicture(size.width, size.height, ++seed));
    }
    // Flat colour compresses to almost nothing, unlike the noise.
    host::Picture flat = host::Picture::Blank(320, 180);
    std::fill(flat.rgba.begin(), flat.rgba.end(), std::uint8_t(200));
    ExpectRoundTrip(PathOf("flat.png"), flat);
    // This save runs at the same time as the main-thread save below. The lambda captures the
    // fixture by reference, and the join keeps it alive until the thread ends.
    std::thread other([&] { ExpectRoundTrip(PathOf("thread.png"), NoisyPicture(200, 100, 99)); });
    ExpectRoundTrip(PathOf("main.png"), NoisyPicture(100, 200, 98));
    other.join();
}

TEST_F(PngFileTest, FileHoldsStraightAlphaWithTheTopRowFirst) {
    host::Picture picture = host::Picture::Blank(1, 2);
    const Pixel bottom = {64, 0, 0, 128};
    const Pixel top = {0, 255, 0, 255};
    // Picture row 0 is the bottom, so the half-transparent red goes to y = 0 and the opaque green
    // to y = 1.
    std::copy(bottom.begin(), bottom.end(), picture.Pixel(0, 0));
    std::copy(top.begin(), top.end(), picture.Pixel(0, 1));
    std::string error;
    ASSERT_TRUE(host::SavePng(PathOf("rows.png"), picture, &error)) << error;

    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> file(
        stbi_load(PathOf("rows.png").c_str(), &width, &height, &channels, 4), stbi_image_free);
    ASSERT_TRUE(file);
    ASSERT_EQ(width, 1);
    ASSERT_EQ(height, 2);
    EXPECT_EQ((Pixel{file.get()[0], file.get()[1], file.get()[2], file.get()[3]}), top);
    // The file's second row is the bottom pixel unpremultiplied: 64 × 255 / 128 = 127.5, which
    // rounds to 128.
    EXPECT_EQ((Pixel{file.get()[4], file.get()[5], file.get()[6], file.get()[7]}), (Pixel{128, 0, 0, 128}));
}

TEST_F(PngFileTest, LoadingPremultipliesAndFlips) {
    // Written by stb directly, top row first: an invisible red, then half-transparent white.
    const std::uint8_t rows[] = {255, 0, 0, 0, 255, 255, 255, 128};
    ASSERT_TRUE(stbi_write_png(PathOf("straight.png").c_str(), 1, 2, 4, rows, 4));
    host::Picture picture;
    std::string error;
    ASSERT_TRUE(host::LoadPicture(PathOf("straight.png"), &picture, &error)) << error;
    ASSERT_EQ(picture.rgba.size(), 8u);
    // The top file row lands at y = 1, and invisible red premultiplies to all zeros.
    EXPECT_EQ((Pixel{picture.Pixel(0, 1)[0], picture.Pixel(0, 1)[1], picture.Pixel(0, 1)[2],
                     picture.Pixel(0, 1)[3]}),
              (Pixel{0, 0, 0, 0}));
    // The bottom file row lands at y = 0: 255 × 128 / 255 = 128 in each colour channel.
    EXPECT_EQ((Pixel{picture.Pixel(0, 0)[0], picture.Pixel(0, 0)[1], picture.Pixel(0, 0)[2],
                     picture.Pixel(0, 0)[3]}),
              (Pixel{128, 128, 128, 128}));
}

TEST_F(PngFileTest, GreyAndRgbFilesBecomeOpaqueRgba) {
    const std::uint8_t grey[] = {10, 200};
    const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    // stb writes a 1-channel file and a 3-channel file. The loader must add alpha 255, and it
    // copies grey into all three colour channels.
    ASSERT_TRUE(stbi_write_png(PathOf("grey.png").c_str(), 2, 1, 1, grey, 2));
    ASSERT_TRUE(stbi_write_png(PathOf("rgb.png").c_str(), 2, 1, 3, rgb, 6));
    host::Picture picture;
    std::string error;
    ASSERT_TRUE(host::LoadPicture(PathOf("grey.png"), &picture, &error)) << error;
    EXPECT_EQ(picture.rgba, (std::vector<std::uint8_t>{10, 10, 10, 255, 200, 200, 200, 255}));
    ASSERT_TRUE(host::LoadPicture(PathOf("rgb.png"), &picture, &error)) << error;
    EXPECT_EQ(picture.rgba, (std::vector<std::uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST_F(PngFileTest, UnreadableAndUnwritableFilesAreNamed) {
    std::ofstream(PathOf("text.png")) << "not a picture";
    const std::string missing = PathOf("missing.png");
    const std::string text = PathOf("text.png");
    const std::string noFolder = PathOf("no/such/folder/out.png");
    // A recognisable pixel, so the check after the loop can tell whether a failed load wrote into
    // the picture.
    host::Picture kept = host::Picture::Blank(1, 1);
    kept.rgba = {1, 2, 3, 4};
    host::Picture badBytes = host::Picture::Blank(2, 2);
    // Three bytes where 2 × 2 × 4 = 16 are needed.
    badBytes.rgba.resize(3);

    struct Result {
        bool ok;
        std::string error;
    };
    // Every load targets kept. All calls run while the vector below is being built, before any
    // check.
    auto load = [&](const std::string& path) {
        Result r{};
        r.ok = host::LoadPicture(path, &kept, &r.error);
        return r;
    };
    auto save = [&](const std::string& path, const host::Picture& picture) {
        Result r{};
        r.ok = host::SavePng(path, picture, &r.error);
        return r;
    };
    const std::vector<std::pair<Result, std::vector<std::string>>> cases = {
        {load(missing), {"cannot read picture", missing}},
        {load(text), {"cannot read picture", text}},
        {load(""), {"empty path"}},
        {save(noFolder, kept), {"cannot write '", noFolder, "No such file or directory"}},
        {save("", kept), {"empty path"}},
        {save(PathOf("bad.png"), badBytes), {"holds 3 bytes instead of 16"}},
        {save(PathOf("empty.png"), host::Picture{}), {"picture is empty"}},
    };
    for (const auto& [result, mentions] : cases) {
        EXPECT_FALSE(result.ok) << result.error;
        for (const std::string& mention : mentions) {
            EXPECT_NE(result.error.find(mention), std::string::npos)
                << "'" << result.error << "' lacks '" << mention << "'";
        }
    }
    EXPECT_EQ(kept.rgba, (std::vector<std::uint8_t>{1, 2, 3, 4})) << "a failed load changed the picture";
    // Null picture and null error pointers must still give a failure.
    EXPECT_FALSE(host::LoadPicture(missing, nullptr, nullptr));
}

}  // namespace
