// Flattening for video and for the play window against the one-pixel rules: BackdropAt and Over.
#include <gtest/gtest.h>

#include <random>

#include "Backdrop.h"

namespace ffhost {
namespace {

// Every colour value with every alpha, over backdrops of every value, at widths that leave 0 to 3
// pixels after the groups of four.
TEST(FlattenForWindowTest, EveryPixelIsOverItsBackdropInTheWindowsLayout) {
    // A fixed seed gives the same random backdrop on every run, so a failing width fails again the
    // same way.
    std::mt19937 random(7);
    // Widths 1, 4, 6, 13 and 255 leave 1, 0, 2, 1 and 3 pixels after the groups of four.
    for (std::uint32_t width : {1u, 4u, 6u, 13u, 255u}) {
        // Ceiling division gives enough rows to hold 65536 pixels; for example, width 13 gives
        // 5042 rows, or 65546 pixels, so every value with every alpha appears at least once.
        const std::uint32_t height = (65536 + width - 1) / width;
        host::Picture picture = host::Picture::Blank(width, height);
        for (std::size_t k = 0; k < std::size_t(width) * height; ++k) {
            // The low byte of the pixel index becomes the colour value and the next byte the
            // alpha, so k from 0 to 65535 walks every pair; the extra pixels of the last row wrap
            // back to alpha 0.
            const auto value = static_cast<std::uint8_t>(k);
            const auto alpha = static_cast<std::uint8_t>(k >> 8);
            std::uint8_t* pixel = &picture.rgba[k * 4];
            pixel[0] = value;
            pixel[1] = static_cast<std::uint8_t>(255 - value);
            // Multiplying by 7 and truncating to a byte gives blue a third pattern, unlike the
            // rising red and falling green.
            pixel[2] = static_cast<std::uint8_t>(value * 7);
            pixel[3] = alpha;
        }
        std::vector<std::uint8_t> backdrop(picture.rgba.size());
        for (std::uint8_t& byte : backdrop) byte = static_cast<std::uint8_t>(random());
        std::vector<std::uint8_t> shown(picture.rgba.size());
        FlattenForWindow(picture, backdrop.data(), shown.data());

        int wrong = 0;
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                // Picture rows are stored bottom to top and the window shows rows top to bottom,
                // so shown row y comes from picture row height - 1 - y.
                const std::uint8_t* over = picture.Pixel(x, height - 1 - y);  // rows top to bottom
                const std::size_t at = (std::size_t(y) * width + x) * 4;
                // The expected pixel is in BGRA order: picture blue over backdrop byte 0, green
                // over byte 1, red over byte 2, and alpha always 255.
                const std::uint8_t expected[4] = {Over(over[2], over[3], backdrop[at + 0]),
                                                  Over(over[1], over[3], backdrop[at + 1]),
                                                  Over(over[0], over[3], backdrop[at + 2]), 255};
                // Mismatches are counted and checked once per width, so a failure gives one
                // message per width rather than one per pixel.
                wrong += !std::equal(expected, expected + 4, &shown[at]);
            }
        }
        EXPECT_EQ(wrong, 0) << "width " << width;
    }
}

// The picture is clear, so both flatteners should show only the backdrop. The window output must
// then be the video output with its rows reversed, its channels put in BGRA order and alpha 255.
TEST(FlattenForWindowTest, TheBackdropIsTheCheckerTurnedToTheWindowsLayout) {
    const host::Picture clear = host::Picture::Blank(40, 30);
    std::vector<std::uint8_t> backdrop(clear.rgba.size());
    // A default Background is the checker. This is the same case the flattening test below labels
    // "checker".
    BackdropBgra(Background{}, clear.width, clear.height, backdrop.data());
    std::vector<std::uint8_t> shown(clear.rgba.size());
    FlattenForWindow(clear, backdrop.data(), shown.data());
    std::vector<std::uint8_t> rgb(std::size_t(clear.width) * clear.height * 3);
    FlattenToRGB(clear, backdrop.data(), rgb.data());
    for (std::uint32_t y = 0; y < clear.height; ++y) {
        // The backdrop is in the same BGRA layout as the window output, so byte 0 of each backdrop
        // pixel is the blue channel.
        for (std::uint32_t x = 0; x < clear.width; ++x) {
            // Video row y matches window row height - 1 - y, because FlattenToRGB keeps the
            // picture's row order and the window shows rows top to bottom.
            const std::uint8_t* window = &shown[(std::size_t(clear.height - 1 - y) * clear.width + x) * 4];
            const std::uint8_t* video = &rgb[(std::size_t(y) * clear.width + x) * 3];
            ASSERT_EQ((std::vector<int>{window[2], window[1], window[0], window[3]}),
                      (std::vector<int>{video[0], video[1], video[2], 255}))
                << x << "," << y;
        }
    }
}

// Any bytes over the checker, whose cells of 1, 2 and 5 pixels meet the edges of the spans the
// rows are flattened in, and over a colour.
TEST(FlattenToRGBTest, EveryPixelIsOverItsBackdrop) {
    // A different fixed seed fills pictures with any bytes, including colour above alpha, so Over
    // must match even for input that is not premultiplied.
    std::mt19937 random(11);
    Background colour;
    colour.kind = Background::Kind::Colour;
    colour.red = 20;
    colour.green = 200;
    colour.blue = 90;
    // Both backdrop kinds go through the same widths and heights: the default checker and a solid
    // colour.
    for (const Background& background : {Background{}, colour}) {
        for (std::uint32_t width : {1u, 5u, 64u, 65u, 131u}) {
            // BackdropAt receives the height, so the heights change the checker as well as the
            // number of rows.
            for (std::uint32_t height : {18u, 36u, 97u}) {
                host::Picture picture = host::Picture::Blank(width, height);
                for (std::uint8_t& byte : picture.rgba) byte = static_cast<std::uint8_t>(random());
                std::vector<std::uint8_t> backdrop(picture.rgba.size());
                BackdropBgra(background, width, height, backdrop.data());
                std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
                FlattenToRGB(picture, backdrop.data(), rgb.data());
                int wrong = 0;
                for (std::uint32_t y = 0; y < height; ++y) {
                    for (std::uint32_t x = 0; x < width; ++x) {
                        const std::uint8_t* over = picture.Pixel(x, y);
                        std::uint8_t under[3];
                        // The expected backdrop is built one pixel at a time with BackdropAt,
                        // independently of the BackdropBgra buffer that FlattenToRGB reads. A
                        // mismatch therefore catches a fault in either of the two. `under` is in
                        // RGB order.
                        BackdropAt(background, x, y, height, under);
                        const std::uint8_t* out = &rgb[(std::size_t(y) * width + x) * 3];
                        // Picture channel c is laid over backdrop channel c; the output keeps the
                        // picture's row order, three bytes per pixel.
                        for (int c = 0; c < 3; ++c) wrong += out[c] != Over(over[c], over[3], under[c]);
                    }
                }
                EXPECT_EQ(wrong, 0) << width << "x" << height
                                    << (background.kind == Background::Kind::Colour ? " colour" : " checker");
            }
        }
    }
}

}  // namespace
}  // namespace ffhost
