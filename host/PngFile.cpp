// PNG and JPEG files through stb, with libdeflate compressing what stb's PNG writer filters where
// the build has it.
#include "PngFile.h"

#include "Failure.h"
#include "WholeFile.h"

#ifdef ORV_PNG_LIBDEFLATE
namespace host {
// Compresses one PNG's filtered rows into a zlib stream that stb's writer releases with free().
unsigned char* DeflatePngRows(unsigned char* data, int length, int* compressedLength, int quality);
}  // namespace host
#define STBIW_ZLIB_COMPRESS host::DeflatePngRows
#endif

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_WRITE_IMPLEMENTATION
// Paths are UTF-8 on every platform.
#define STBI_WINDOWS_UTF8
#define STBIW_WINDOWS_UTF8
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#ifdef ORV_PNG_LIBDEFLATE
#include <libdeflate.h>

#include "RunLengthDeflate.h"
#endif

namespace host {
namespace {

// Larger pictures than this are refused before any allocation; it is beyond any GL texture.
constexpr std::uint32_t kMaxSide = 1u << 16;

std::string DecoderReason() {
    const char* reason = stbi_failure_reason();
    return reason ? reason : "unknown decoder failure";
}

#ifdef ORV_PNG_LIBDEFLATE
// stb's own compressor took about 120 ms for a 1280x720 frame, as long as the plug-in's frame.
// libdeflate at level 1 with the Sub filter alone took 13 to 16 ms for a rendered frame and 29 ms
// for a photograph (with Paeth: 19 and 42 ms; at level 3: 12 and 47 ms), and made the smallest
// files of the five filters on the photograph (1.6 MB against 1.7 MB for Paeth), within 5 % on
// rendered frames (198 KB).
constexpr int kDeflateLevel = 1;
constexpr int kRowFilter = 1;  // Sub
#else
// stb's own compressor: of the five row filters, Paeth alone made the smallest files on rendered
// frames and on footage and wrote them 20 to 45 % faster (1280x720).
constexpr int kRowFilter = 4;  // Paeth
#endif
// Set before any thread runs.
[[maybe_unused]] const bool kRowFilterChosen = (stbi_write_force_png_filter = kRowFilter, true);

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// Copies rows in reverse order, top-first to bottom-first or back.
void CopyFlipped(const std::uint8_t* source, std::uint32_t width, std::uint32_t height,
                 std::uint8_t* destination) {
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(destination + (height - 1 - y) * rowBytes, source + y * rowBytes, rowBytes);
    }
}

}  // namespace

#ifdef ORV_PNG_LIBDEFLATE
// A keyed frame is mostly empty: its filtered rows are long runs of zeros, which the run coder
// writes in 3 to 4 ms at 1280x720 where libdeflate took 14, in files of the same size (269 KB).
// Busy pictures, on which runs alone compress less, go to libdeflate.
unsigned char* DeflatePngRows(unsigned char* data, int length, int* compressedLength, int /*quality*/) {
    struct CompressorFree {
        void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
    };
    // One compressor for each thread that writes PNGs, made on its first picture.
    thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
        libdeflate_alloc_compressor(kDeflateLevel));
    if (!compressor || !data || length < 0 || !compressedLength) return nullptr;
    const auto size = std::size_t(length);
    const bool runs = MostlyRuns(data, size);
    const std::size_t bound =
        runs ? RunLengthDeflateBound(size) : libdeflate_zlib_compress_bound(compressor.get(), size);
    auto* compressed = static_cast<unsigned char*>(std::malloc(bound));
    if (!compressed) return nullptr;
    const std::size_t written =
        runs ? RunLengthDeflate(data, size, compressed, bound)
             : libdeflate_zlib_compress(compressor.get(), data, size, compressed, bound);
    if (written == 0 || written > std::size_t(INT_MAX)) {
        std::free(compressed);
        return nullptr;
    }
    *compressedLength = int(written);
    return compressed;
}
#endif

bool LoadPicture(const std::string& path, Picture* picture, std::string* error) {
    if (!picture) return Fail(error, "no picture to load '" + path + "' into");
    if (path.empty()) return Fail(error, "cannot read a picture from an empty path");
    int width = 0, height = 0, channels = 0;
    if (!stbi_info(path.c_str(), &width, &height, &channels)) {
        return Fail(error, "cannot read picture '" + path + "': " + DecoderReason());
    }
    if (width <= 0 || height <= 0 || std::uint32_t(width) > kMaxSide || std::uint32_t(height) > kMaxSide) {
        return Fail(error, "picture '" + path + "' is " + std::to_string(width) + " x " +
                               std::to_string(height) + ", outside 1 .. " + std::to_string(kMaxSide));
    }
    std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load(path.c_str(), &width, &height, &channels, 4));
    if (!pixels) return Fail(error, "cannot decode picture '" + path + "': " + DecoderReason());

    Picture loaded = Picture::Blank(std::uint32_t(width), std::uint32_t(height));
    CopyFlipped(pixels.get(), loaded.width, loaded.height, loaded.rgba.data());
    PremultiplyPixels(loaded.rgba.data(), std::size_t(loaded.width) * loaded.height);
    *picture = std::move(loaded);
    return true;
}

bool EncodePng(const Picture& picture, std::vector<std::uint8_t>* png, std::string* error) {
    if (!png) return Fail(error, "no buffer to encode a PNG into");
    if (!CheckPicture(picture, kMaxSide, error)) return false;
    // Each thread that writes frames keeps its buffer, so frames of one size allocate it once.
    thread_local std::vector<std::uint8_t> straight;
    straight.resize(picture.rgba.size());
    CopyFlipped(picture.rgba.data(), picture.width, picture.height, straight.data());
    UnpremultiplyPixels(straight.data(), std::size_t(picture.width) * picture.height);
    int length = 0;
    std::unique_ptr<unsigned char, decltype(&std::free)> encoded(
        stbi_write_png_to_mem(straight.data(), int(picture.width * 4), int(picture.width),
                              int(picture.height), 4, &length),
        &std::free);
    if (!encoded || length <= 0) return Fail(error, "the PNG encoder failed (out of memory?)");
    png->assign(encoded.get(), encoded.get() + length);
    return true;
}

bool SavePng(const std::string& path, const Picture& picture, std::string* error) {
    if (path.empty()) return Fail(error, "cannot write a PNG to an empty path");
    thread_local std::vector<std::uint8_t> png;
    std::string reason;
    if (!EncodePng(picture, &png, &reason)) return Fail(error, "cannot write PNG '" + path + "': " + reason);
    return WriteWholeFile(path, png.data(), png.size(), error);
}

}  // namespace host
