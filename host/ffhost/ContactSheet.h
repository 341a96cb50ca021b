// A contact sheet: frames picked evenly from a render, scaled down and laid out in a grid, first
// frame top left, reading left to right and then down.
#pragma once

#include <cstdint>
#include <vector>

#include "Arguments.h"
#include "Picture.h"

namespace ffhost {

struct SheetLayout {
    int tiles = 0;
    int columns = 0;
    int rows = 0;
    std::uint32_t tileWidth = 0;
    std::uint32_t tileHeight = 0;
    std::uint32_t frameWidth = 0;
    std::uint32_t frameHeight = 0;
    std::uint32_t gutter = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<int> frames;  // frame index shown on each tile, ascending
};

// Sheets are kept about this wide, and tiles at most this high: tiles shrink so the grid fits,
// but never grow. A sheet larger than kMaxSheetPixels is refused.
constexpr std::uint32_t kSheetTargetWidth = 1920;
constexpr std::uint32_t kMaxTileHeight = 1080;
constexpr std::uint64_t kMaxSheetPixels = 64ull << 20;

// Plans a sheet of up to `tiles` frames out of `frameCount`, evenly spaced and always including
// the first and the last. False, with the reason, when a count or size is out of range.
bool PlanSheet(int frameCount, std::uint32_t frameWidth, std::uint32_t frameHeight, int columns, int tiles,
               SheetLayout* layout, std::string* error);

class ContactSheet {
public:
    // With a colour or checker background the sheet is opaque; with none it keeps the frames'
    // alpha and leaves the gutters transparent.
    ContactSheet(SheetLayout layout, Background background);

    // Takes frame `frameIndex` of the render if the sheet shows it; other frames are ignored.
    // Frames must have the size the layout was planned for.
    void Offer(int frameIndex, const host::Picture& frame);

    const SheetLayout& Layout() const { return layout_; }

    // Premultiplied RGBA8, rows bottom to top, like every host picture.
    const host::Picture& Sheet() const { return sheet_; }

private:
    // One destination pixel's share of the source along one axis.
    struct Tap {
        std::uint32_t source;
        float weight;
    };
    void PlaceTile(int tile, const host::Picture& frame);

    SheetLayout layout_;
    Background background_;
    host::Picture sheet_;
    std::vector<std::vector<Tap>> columnTaps_, rowTaps_;
    std::vector<float> tileScratch_;
};

}  // namespace ffhost
