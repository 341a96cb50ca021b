/*
 * Plans and fills a contact sheet. PlanSheet fixes the grid, the tile size and which frame indices
 * are shown. A ContactSheet built from that plan computes box-filter taps for both axes and a
 * float scratch buffer once, in its constructor, so the layout it was given must not change
 * afterwards. Each Offer of a planned frame shrinks that frame into its tile in two separable
 * passes. With a background, tiles are composited over it and the gutters are filled grey; with
 * none, tile pixels are copied as they are.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cmath>

#include "Backdrop.h"

namespace ffhost {
namespace {

constexpr std::uint32_t kGutter = 4;
constexpr std::uint8_t kGutterGrey = 0x18;

// Box-filter taps for shrinking `sourceSize` samples to `targetSize`: each target sample averages
// the source interval it covers, partial samples weighted by how much of them it covers.
template <typename Tap>
std::vector<std::vector<Tap>> BoxTaps(std::uint32_t sourceSize, std::uint32_t targetSize) {
    std::vector<std::vector<Tap>> taps(targetSize);
    // Example: shrinking 5 samples to 2 gives step 2.5. Target 0 covers [0, 2.5) and gets taps
    // 0:0.4, 1:0.4, 2:0.2; target 1 covers [2.5, 5) and gets 2:0.2, 3:0.4, 4:0.4. Each target's
    // weights sum to 1.
    const double step = static_cast<double>(sourceSize) / targetSize;
    for (std::uint32_t i = 0; i < targetSize; ++i) {
        const double begin = i * step, end = (i + 1) * step;
        // Starts at the floor of `begin` so that a partly covered first sample is included. The `s
        // < sourceSize` test keeps rounding in `end` from stepping past the last sample.
        for (auto s = static_cast<std::uint32_t>(begin); s < sourceSize && s < end; ++s) {
            const double overlap = std::min(end, s + 1.0) - std::max(begin, static_cast<double>(s));
            // Samples the interval only touches at an edge have no overlap and get no tap.
            if (overlap > 0.0) taps[i].push_back({s, static_cast<float>(overlap / step)});
        }
    }
    return taps;
}

}  // namespace

bool PlanSheet(int frameCount, std::uint32_t frameWidth, std::uint32_t frameHeight, int columns, int tiles,
               SheetLayout* layout, std::string* error) {
    if (frameCount < 1 || frameWidth < 1 || frameHeight < 1 || columns < 1 || tiles < 1) {
        *error = "contact sheet needs at least one frame, one column and one tile";
        return false;
    }
    SheetLayout plan;
    // Tiles are capped by the frame count and columns by the tiles, and rows round up: 10 tiles in
    // 4 columns give 3 rows, with the last row partly empty.
    plan.tiles = std::min(tiles, frameCount);
    plan.columns = std::min(columns, plan.tiles);
    plan.rows = (plan.tiles + plan.columns - 1) / plan.columns;
    plan.frameWidth = frameWidth;
    plan.frameHeight = frameHeight;
    plan.gutter = kGutter;
    // This is the width each tile has once columns + 1 gutters are taken out, never less than 1.
    // With 4 columns it is (1920 - 4 * 5) / 4 = 475.
    const double room =
        std::max(1.0, (double(kSheetTargetWidth) - kGutter * (plan.columns + 1.0)) / plan.columns);
    // The smallest of three limits wins: 1 so tiles never enlarge, the width fit, and the height
    // cap. For example, 1920x1080 frames in 4 columns scale by about 0.247, to tiles of about 475
    // by 267.
    const double scale = std::min({1.0, room / frameWidth, double(kMaxTileHeight) / frameHeight});
    // The width is floored so the columns never exceed the room available, while the height is
    // rounded to the nearest pixel and then kept no taller than the frame.
    plan.tileWidth = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::floor(frameWidth * scale)));
    plan.tileHeight =
        std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(frameHeight * scale)));
    plan.tileHeight = std::min(plan.tileHeight, frameHeight);
    plan.width = plan.columns * (plan.tileWidth + kGutter) + kGutter;
    plan.height = plan.rows * (plan.tileHeight + kGutter) + kGutter;
    // The pixel count is computed in 64 bits, so a large width times height cannot wrap before the
    // limit test.
    if (std::uint64_t(plan.width) * plan.height > kMaxSheetPixels) {
        *error = "contact sheet would be " + std::to_string(plan.width) + " x " +
                 std::to_string(plan.height) + " pixels: use fewer --sheet-tiles or more --sheet-columns";
        return false;
    }
    for (int t = 0; t < plan.tiles; ++t) {
        // Evenly spaced, first and last frame included.
        const int frame =
            plan.tiles == 1 ? frameCount - 1
                            : static_cast<int>(std::lround(double(t) * (frameCount - 1) / (plan.tiles - 1)));
        plan.frames.push_back(frame);
    }
    *layout = std::move(plan);
    return true;
}

ContactSheet::ContactSheet(SheetLayout layout, Background background)
    : layout_(std::move(layout)), background_(background) {
    // With a background, every sheet pixel starts as opaque gutter grey, and tiles later cover
    // their own areas.
    sheet_ = host::Picture::Blank(layout_.width, layout_.height);
    if (background_.kind != Background::Kind::None) {
        for (std::size_t i = 0; i < sheet_.rgba.size(); i += 4) {
            sheet_.rgba[i] = sheet_.rgba[i + 1] = sheet_.rgba[i + 2] = kGutterGrey;
            sheet_.rgba[i + 3] = 255;
        }
    }
    columnTaps_ = BoxTaps<Tap>(layout_.frameWidth, layout_.tileWidth);
    rowTaps_ = BoxTaps<Tap>(layout_.frameHeight, layout_.tileHeight);
    // Holds the output of the horizontal pass as float RGBA: tile-wide, and one row for every
    // source row. It is the input to the vertical pass.
    tileScratch_.resize(std::size_t(layout_.tileWidth) * layout_.frameHeight * 4);
}

void ContactSheet::Offer(int frameIndex, const host::Picture& frame) {
    // Frames of another size, or whose buffer is shorter than their size needs, are dropped
    // without notice, because the taps index the planned size.
    if (frame.width != layout_.frameWidth || frame.height != layout_.frameHeight ||
        frame.rgba.size() != std::size_t(frame.width) * frame.height * 4) {
        return;
    }
    // Fills every tile whose planned index matches, scanning all of them.
    for (int tile = 0; tile < layout_.tiles; ++tile) {
        if (layout_.frames[tile] == frameIndex) PlaceTile(tile, frame);
    }
}

void ContactSheet::PlaceTile(int tile, const host::Picture& frame) {
    const std::uint32_t tw = layout_.tileWidth, th = layout_.tileHeight;
    // Shrink across first, into a tile-wide scratch of full height; then down, into the sheet.
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        // Horizontal pass: each scratch pixel is the tap-weighted sum of its source row's pixels,
        // channel by channel, alpha included.
        for (std::uint32_t x = 0; x < tw; ++x) {
            float* out = &tileScratch_[(std::size_t(y) * tw + x) * 4];
            std::fill(out, out + 4, 0.0f);
            for (const Tap& tap : columnTaps_[x]) {
                const std::uint8_t* px = frame.Pixel(tap.source, y);
                for (int c = 0; c < 4; ++c) out[c] += px[c] * tap.weight;
            }
        }
    }
    // Example: tile 5 in 4 columns sits in column 1 and row 1 from the top.
    const std::uint32_t column = tile % layout_.columns, rowFromTop = tile / layout_.columns;
    const std::uint32_t left = layout_.gutter + column * (tw + layout_.gutter);
    const std::uint32_t top = layout_.gutter + rowFromTop * (th + layout_.gutter);
    // Converts the top-down placement to storage rows. `bottom` is the tile's lowest stored row,
    // and `y` below counts up from there.
    const std::uint32_t bottom = layout_.height - top - th;  // rows are stored bottom to top
    for (std::uint32_t y = 0; y < th; ++y) {
        for (std::uint32_t x = 0; x < tw; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (const Tap& tap : rowTaps_[y]) {
                const float* in = &tileScratch_[(std::size_t(tap.source) * tw + x) * 4];
                for (int c = 0; c < 4; ++c) sum[c] += in[c] * tap.weight;
            }
            std::uint8_t px[4];
            for (int c = 0; c < 4; ++c)
                px[c] = static_cast<std::uint8_t>(std::min(255.0f, std::round(sum[c])));
            std::uint8_t* out = sheet_.Pixel(left + x, bottom + y);
            if (background_.kind == Background::Kind::None) {
                std::copy(px, px + 4, out);
                continue;
            }
            std::uint8_t under[3];
            // The backdrop is sampled in tile-local coordinates, so each tile's pattern starts
            // fresh at its own corner. The pixel is composited over it with Over, and alpha is
            // forced to 255.
            BackdropAt(background_, x, y, th, under);
            for (int c = 0; c < 3; ++c) out[c] = Over(px[c], px[3], under[c]);
            out[3] = 255;
        }
    }
}

}  // namespace ffhost
