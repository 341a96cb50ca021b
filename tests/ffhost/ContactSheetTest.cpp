/*
 * Checks contact-sheet planning and drawing. PlanSheet picks which frames to show, evenly spaced
 * and including the first and last, then the grid and a tile size that may shrink within limits
 * but never grow. It refuses empty or oversized sheets with an error message. A ContactSheet built
 * from that layout takes frames through Offer and lays them into tiles left to right, top to
 * bottom. It composites them over the background, or keeps alpha, and shrinks by averaging
 * premultiplied colour. The tests read tile centres back from Sheet.
 */
#include <gtest/gtest.h>

#include "ContactSheet.h"

namespace ffhost {
namespace {

struct LayoutCase {
    int frames, columns, tiles;
    std::uint32_t frameWidth, frameHeight;
    int expectTiles, expectColumns, expectRows;
    std::vector<int> expectFrames;
};

TEST(ContactSheet, PicksFramesEvenlyIncludingFirstAndLast) {
    // With 90 frames and 12 tiles, tile i shows round(i × 89 / 11); tile 6 gives 48.5, which
    // rounds to frame 49. Five frames fill only 5 tiles, in 4 columns and 2 rows. One frame cuts
    // the grid to one column. A single tile shows the last frame, and two tiles over 100 frames
    // take frames 0 and 99 in 2 columns.
    const LayoutCase cases[] = {
        {90, 4, 12, 960, 540, 12, 4, 3, {0, 8, 16, 24, 32, 40, 49, 57, 65, 73, 81, 89}},
        {5, 4, 12, 960, 540, 5, 4, 2, {0, 1, 2, 3, 4}},
        {1, 4, 12, 64, 64, 1, 1, 1, {0}},
        {10, 3, 1, 64, 64, 1, 1, 1, {9}},
        {100, 10, 2, 64, 64, 2, 2, 1, {0, 99}},
    };
    for (const LayoutCase& c : cases) {
        SheetLayout layout;
        std::string error;
        ASSERT_TRUE(PlanSheet(c.frames, c.frameWidth, c.frameHeight, c.columns, c.tiles, &layout, &error))
            << error;
        EXPECT_EQ(layout.tiles, c.expectTiles);
        EXPECT_EQ(layout.columns, c.expectColumns);
        EXPECT_EQ(layout.rows, c.expectRows);
        EXPECT_EQ(layout.frames, c.expectFrames);
        // The sheet has a gutter before the first tile, after each tile and between tiles, across
        // and down.
        EXPECT_EQ(layout.width, layout.columns * (layout.tileWidth + layout.gutter) + layout.gutter);
        EXPECT_EQ(layout.height, layout.rows * (layout.tileHeight + layout.gutter) + layout.gutter);
    }
}

TEST(ContactSheet, TilesShrinkToFitButNeverGrow) {
    SheetLayout layout;
    std::string error;
    // 1920×1080 frames in 4 columns must shrink to fit the target width while keeping their shape
    // within 0.02. Small 100×50 frames stay at their own size, and very tall frames are capped at
    // kMaxTileHeight.
    ASSERT_TRUE(PlanSheet(90, 1920, 1080, 4, 12, &layout, &error));
    EXPECT_LE(layout.width, kSheetTargetWidth);
    EXPECT_NEAR(double(layout.tileWidth) / layout.tileHeight, 1920.0 / 1080.0, 0.02);
    ASSERT_TRUE(PlanSheet(90, 100, 50, 4, 12, &layout, &error));
    EXPECT_EQ(layout.tileWidth, 100u);
    EXPECT_EQ(layout.tileHeight, 50u);
    ASSERT_TRUE(PlanSheet(3, 10, 8000, 4, 12, &layout, &error));
    EXPECT_LE(layout.tileHeight, kMaxTileHeight);
}

TEST(ContactSheet, RefusesEmptyAndHugeSheets) {
    SheetLayout layout;
    std::string error;
    // Zero frames, a zero frame width or zero columns are refused. So is 5000 frames in 1024
    // full-size tiles in one column, and that error must name --sheet-tiles.
    EXPECT_FALSE(PlanSheet(0, 64, 64, 4, 12, &layout, &error));
    EXPECT_FALSE(PlanSheet(10, 0, 64, 4, 12, &layout, &error));
    EXPECT_FALSE(PlanSheet(10, 64, 64, 0, 12, &layout, &error));
    EXPECT_FALSE(PlanSheet(5000, 1920, 1080, 1, 1024, &layout, &error));
    EXPECT_NE(error.find("--sheet-tiles"), std::string::npos) << error;
}

host::Picture Solid(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                    std::uint8_t a) {
    host::Picture picture = host::Picture::Blank(width, height);
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = r;
        picture.rgba[i + 1] = g;
        picture.rgba[i + 2] = b;
        picture.rgba[i + 3] = a;
    }
    return picture;
}

// The centre of tile `tile` in the sheet (rows stored bottom to top, first tile top left).
const std::uint8_t* TileCentre(const ContactSheet& sheet, int tile) {
    const SheetLayout& l = sheet.Layout();
    // Tile index to grid position: with 3 columns, tile 4 is column 1 of row 1, and the half tile
    // size moves to its centre.
    const std::uint32_t x = l.gutter + (tile % l.columns) * (l.tileWidth + l.gutter) + l.tileWidth / 2;
    const std::uint32_t yFromTop =
        l.gutter + (tile / l.columns) * (l.tileHeight + l.gutter) + l.tileHeight / 2;
    // The y position counts from the top, but rows are stored bottom to top, so it is turned into
    // row height - 1 - yFromTop.
    return sheet.Sheet().Pixel(x, l.height - 1 - yFromTop);
}

TEST(ContactSheet, PlacesFramesLeftToRightTopToBottom) {
    SheetLayout layout;
    std::string error;
    // Six 40×20 frames in 3 columns make 2 rows. Kind None keeps alpha, so the gutters stay
    // see-through.
    ASSERT_TRUE(PlanSheet(6, 40, 20, 3, 6, &layout, &error));
    Background keepAlpha;
    keepAlpha.kind = Background::Kind::None;
    ContactSheet sheet(layout, keepAlpha);
    for (int frame = 0; frame < 6; ++frame)
        sheet.Offer(frame, Solid(40, 20, std::uint8_t(frame * 40), 0, 0, 255));
    for (int tile = 0; tile < 6; ++tile) EXPECT_EQ(TileCentre(sheet, tile)[0], tile * 40) << tile;
    // The gutter between tiles stays transparent when alpha is kept.
    EXPECT_EQ(sheet.Sheet().Pixel(0, 0)[3], 0);
    // A frame of the wrong size is ignored, not misread.
    sheet.Offer(0, Solid(41, 20, 255, 255, 255, 255));
    // Tile 0 must still show red 0, not the white of the wrongly sized frame.
    EXPECT_EQ(TileCentre(sheet, 0)[0], 0);
}

TEST(ContactSheet, BackgroundShowsThroughTransparentFrames) {
    SheetLayout layout;
    std::string error;
    ASSERT_TRUE(PlanSheet(1, 40, 20, 1, 1, &layout, &error));
    Background blue;
    blue.kind = Background::Kind::Colour;
    blue.blue = 200;
    ContactSheet sheet(layout, blue);
    // Half-transparent premultiplied red over blue.
    sheet.Offer(0, Solid(40, 20, 100, 0, 0, 128));
    const std::uint8_t* px = TileCentre(sheet, 0);
    EXPECT_EQ(px[0], 100);
    EXPECT_NEAR(px[2], 200 * 127 / 255, 1);
    EXPECT_EQ(px[3], 255);
}

TEST(ContactSheet, ShrinkingAveragesPremultipliedColour) {
    SheetLayout layout;
    std::string error;
    // A 3840-pixel-wide frame is asserted to need shrinking, so the averaging path is what gets
    // measured.
    ASSERT_TRUE(PlanSheet(1, 3840, 8, 1, 1, &layout, &error));
    ASSERT_LT(layout.tileWidth, 3840u);
    // Alternate columns opaque white and transparent: every shrunk pixel is half of each.
    host::Picture stripes = host::Picture::Blank(3840, 8);
    for (std::uint32_t y = 0; y < 8; ++y) {
        // Even columns are filled with opaque white; odd columns keep the bytes Blank gave them.
        for (std::uint32_t x = 0; x < 3840; x += 2)
            std::fill(stripes.Pixel(x, y), stripes.Pixel(x, y) + 4, 255);
    }
    Background none;
    none.kind = Background::Kind::None;
    ContactSheet sheet(layout, none);
    sheet.Offer(0, stripes);
    const std::uint8_t* px = TileCentre(sheet, 0);
    EXPECT_NEAR(px[3], 128, 1);
    // Colour equal to alpha shows the average was taken over premultiplied values, giving about
    // 128 in all four channels.
    EXPECT_EQ(px[0], px[3]);
}

}  // namespace
}  // namespace ffhost
