/*
 * Builds opaque backdrops, a solid colour or a grey checkerboard, and composites premultiplied
 * RGBA pictures over them with the same arithmetic as Over(), using SSE2 four pixels at a time
 * where the compiler offers it. BackdropBgra fills a top-to-bottom BGRA buffer once per size;
 * FlattenToRGB and FlattenForWindow read it with row indices flipped against the picture's
 * bottom-to-top rows. CompositeUnder instead layers one premultiplied picture under another in
 * place.
 */
#include "Backdrop.h"

#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define FFHOST_FLATTEN_SSE2 1
#endif

namespace ffhost {
namespace {

constexpr std::uint8_t kCheckerDark = 0x30;
constexpr std::uint8_t kCheckerLight = 0x48;
// A cell is height / 18 pixels, at least 1: a 540-high frame gets 30-pixel squares.
constexpr std::uint32_t kCheckerRowsPerHeight = 18;

#ifdef FFHOST_FLATTEN_SSE2
// Over() for two pixels in 16-bit lanes: the picture's RGBA turned to BGRA, added to the
// backdrop scaled by 255 - alpha and divided by 255 with rounding (x / 255 = x * 0x8081 >> 23).
__m128i OverTwoPixels(__m128i over, __m128i under) {
    // In each pixel's four 16-bit lanes (R, G, B, A) this order moves blue to lane 0 and red to
    // lane 2, matching the BGRA backdrop.
    constexpr int kBgra = _MM_SHUFFLE(3, 0, 1, 2);
    constexpr int kAlpha = _MM_SHUFFLE(3, 3, 3, 3);
    const __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(over, kBgra), kBgra);
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(over, kAlpha), kAlpha);
    const __m128i scaled =
        _mm_add_epi16(_mm_mullo_epi16(under, _mm_sub_epi16(_mm_set1_epi16(255), alpha)), _mm_set1_epi16(127));
    // mulhi keeps the top 16 bits of the product and the shift drops 7 more, dividing by 255;
    // scaled is at most 255 × 255 + 127 = 65152, so it fits the unsigned lane even though mullo
    // treats it as signed.
    const __m128i divided =
        _mm_srli_epi16(_mm_mulhi_epu16(scaled, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
    return _mm_add_epi16(divided, swapped);
}

// Four pixels at a time; returns how many of the row it did.
std::size_t FlattenRowFours(const std::uint8_t* over, const std::uint8_t* under, std::uint8_t* out,
                            std::size_t pixels) {
    const __m128i zero = _mm_setzero_si128();
    // The computed alpha byte is overwritten with 255, since the result is opaque.
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t done = 0;
    // Only whole groups of four: a 70-pixel row does 68 here and leaves 2 for the scalar loop.
    for (; done + 4 <= pixels; done += 4) {
        const __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + done * 4));
        const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + done * 4));
        const __m128i low = OverTwoPixels(_mm_unpacklo_epi8(above, zero), _mm_unpacklo_epi8(below, zero));
        const __m128i high = OverTwoPixels(_mm_unpackhi_epi8(above, zero), _mm_unpackhi_epi8(below, zero));
        // Sums reach 510 at most; packing saturates them to 255, as Over() does.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done * 4),
                         _mm_or_si128(_mm_packus_epi16(low, high), opaque));
    }
    return done;
}
#else
// Without SSE2 no pixels are done here, so FlattenRow does the whole row.
std::size_t FlattenRowFours(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t) {
    return 0;
}
#endif

// Premultiplied RGBA over an opaque BGRA backdrop, written as BGRA with alpha 255.
void FlattenRow(const std::uint8_t* over, const std::uint8_t* under, std::uint8_t* bgra, std::size_t pixels) {
    // Starts at the first pixel the vector loop left, counted in bytes.
    for (std::size_t i = FlattenRowFours(over, under, bgra, pixels) * 4; i < pixels * 4; i += 4) {
        const std::uint8_t alpha = over[i + 3];
        // The picture is RGBA and the backdrop BGRA, so blue out takes the picture's byte 2.
        bgra[i + 0] = Over(over[i + 2], alpha, under[i + 0]);
        bgra[i + 1] = Over(over[i + 1], alpha, under[i + 1]);
        bgra[i + 2] = Over(over[i + 0], alpha, under[i + 2]);
        bgra[i + 3] = 255;
    }
}

// BackdropAt for row y, `width` pixels as BGRA with alpha 255, stepping through the checker's
// cells instead of dividing at every pixel.
void BackdropRow(const Background& background, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                 std::uint8_t* bgra) {
    std::uint8_t first[3];
    // The row's first pixel gives the starting grey, or the whole row's colour.
    BackdropAt(background, 0, y, height, first);
    if (background.kind == Background::Kind::Colour) {
        for (std::uint32_t x = 0; x < width; ++x, bgra += 4) {
            bgra[0] = first[2];
            bgra[1] = first[1];
            bgra[2] = first[0];
            bgra[3] = 255;
        }
        return;
    }
    // The same cell size as BackdropAt, so the grey flips every cell pixels and the row equals its
    // per-pixel result.
    const std::uint32_t cell = std::max<std::uint32_t>(1, height / kCheckerRowsPerHeight);
    std::uint8_t grey = first[0];
    std::uint32_t leftInCell = cell;
    for (std::uint32_t x = 0; x < width; ++x, bgra += 4) {
        if (leftInCell == 0) {
            grey = grey == kCheckerLight ? kCheckerDark : kCheckerLight;
            leftInCell = cell;
        }
        --leftInCell;
        bgra[0] = bgra[1] = bgra[2] = grey;
        bgra[3] = 255;
    }
}

}  // namespace

void BackdropAt(const Background& background, std::uint32_t x, std::uint32_t y, std::uint32_t height,
                std::uint8_t* rgb) {
    if (background.kind == Background::Kind::Colour) {
        rgb[0] = background.red;
        rgb[1] = background.green;
        rgb[2] = background.blue;
        return;
    }
    const std::uint32_t cell = std::max<std::uint32_t>(1, height / kCheckerRowsPerHeight);
    const std::uint8_t grey = ((x / cell + y / cell) & 1u) ? kCheckerLight : kCheckerDark;
    rgb[0] = rgb[1] = rgb[2] = grey;
}

void BackdropBgra(const Background& background, std::uint32_t width, std::uint32_t height,
                  std::uint8_t* bgra) {
    // Picture row y is stored at buffer row height - 1 - y, putting the top of the picture first.
    for (std::uint32_t y = 0; y < height; ++y)
        BackdropRow(background, y, width, height, bgra + std::size_t(height - 1 - y) * width * 4);
}

void FlattenToRGB(const host::Picture& picture, const std::uint8_t* backdropBgra, std::uint8_t* rgb) {
    // A row goes through in spans small enough for the stack, so nothing is allocated per frame.
    constexpr std::size_t kSpan = 64;
    std::uint8_t flat[kSpan * 4];
    const std::size_t rowBytes = std::size_t(picture.width) * 4;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        const std::uint8_t* over = picture.Pixel(0, y);
        // The backdrop row for picture row y, reversed to match BackdropBgra's layout.
        const std::uint8_t* under = backdropBgra + (picture.height - 1 - y) * rowBytes;
        for (std::uint32_t x = 0; x < picture.width; x += kSpan) {
            // The last span of a row may be short: a 100-wide row goes as 64 then 36.
            const std::size_t count = std::min<std::size_t>(kSpan, picture.width - x);
            FlattenRow(over + std::size_t(x) * 4, under + std::size_t(x) * 4, flat, count);
            for (std::size_t i = 0; i < count; ++i, rgb += 3) {
                rgb[0] = flat[i * 4 + 2];
                rgb[1] = flat[i * 4 + 1];
                rgb[2] = flat[i * 4 + 0];
            }
        }
    }
}

void FlattenForWindow(const host::Picture& picture, const std::uint8_t* backdropBgra, std::uint8_t* bgra) {
    const std::size_t rowBytes = std::size_t(picture.width) * 4;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        // Output row y takes picture row height - 1 - y and backdrop row y, so the result runs top
        // to bottom.
        FlattenRow(picture.rgba.data() + (picture.height - 1 - y) * rowBytes, backdropBgra + y * rowBytes,
                   bgra + y * rowBytes, picture.width);
    }
}

bool CompositeUnder(const host::Picture& under, host::Picture* over) {
    // The buffer size check keeps the loop within both buffers even if a width or height disagrees
    // with its data.
    if (under.width != over->width || under.height != over->height || under.rgba.size() != over->rgba.size())
        return false;
    const std::uint8_t* below = under.rgba.data();
    std::uint8_t* above = over->rgba.data();
    for (std::size_t i = 0; i < over->rgba.size(); i += 4) {
        const std::uint8_t alpha = above[i + 3];
        // Alpha goes through Over() too: 128 over an opaque input gives 128 + 127 = 255.
        for (int c = 0; c < 4; ++c) above[i + c] = Over(above[i + c], alpha, below[i + c]);
    }
    return true;
}

}  // namespace ffhost
