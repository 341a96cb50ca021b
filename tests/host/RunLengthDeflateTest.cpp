/*
 * Tests the host's own zlib-stream encoder RunLengthDeflate, its output bound
 * RunLengthDeflateBound, and the MostlyRuns check. Each input is compressed into a buffer of bound
 * size and inflated with libdeflate's zlib decompressor, which fails on any bad code, length or
 * checksum. The inflated bytes must then match the input exactly. Inputs cover every run length up
 * to 600, every byte value, noise, skewed byte counts and very long runs. Further tests cover
 * refusal of null buffers and of output room that is too small.
 */
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "RunLengthDeflate.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct DecompressorFree {
    // Lets unique_ptr release the decompressor through libdeflate's own free function.
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Compresses, then inflates with libdeflate, which checks the stream's codes and its checksum.
void ExpectRoundTrip(const Bytes& input, const std::string& name) {
    Bytes compressed(host::RunLengthDeflateBound(input.size()));
    const std::size_t size =
        host::RunLengthDeflate(input.data(), input.size(), compressed.data(), compressed.size());
    ASSERT_GT(size, 0u) << name;
    ASSERT_LE(size, compressed.size()) << name;
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(libdeflate_alloc_decompressor());
    // One byte more than the input, so a stream that decodes to one extra byte gives a longer
    // output that the comparison catches.
    Bytes output(input.size() + 1);
    std::size_t produced = 0;
    // The zlib form, with its header and Adler-32 trailer, so the checksum is verified too.
    ASSERT_EQ(libdeflate_zlib_decompress(inflater.get(), compressed.data(), size, output.data(),
                                         output.size(), &produced),
              LIBDEFLATE_SUCCESS)
        << name;
    output.resize(produced);
    EXPECT_EQ(output, input) << name;
}

Bytes Runs(std::initializer_list<std::pair<std::size_t, unsigned char>> runs) {
    Bytes bytes;
    for (const auto& [count, value] : runs) bytes.insert(bytes.end(), count, value);
    return bytes;
}

Bytes Noise(std::size_t count, std::uint32_t seed, int distinct) {
    std::mt19937 random(seed);
    Bytes bytes(count);
    // Values fall in 0 to distinct − 1; with 3 values short runs are common, while with 256 there
    // are almost none.
    for (auto& b : bytes) b = static_cast<unsigned char>(random() % distinct);
    return bytes;
}

// Every length deflate can encode meets its symbol's range edges: 3, 10 and 11, 257 and 258, and
// the runs that split into a longest match and a short rest (259 to 261).
TEST(RunLengthDeflate, EveryRunLengthAndEveryByteComeBack) {
    for (std::size_t run = 1; run <= 600; ++run) {
        // Each run of 0 and of 255 is bounded by different bytes, so its length is exactly run. Up
        // to 600 covers two longest matches of 258 plus a remainder.
        ExpectRoundTrip(Runs({{1, 7}, {run, 0}, {2, 9}, {run, 255}}), "run " + std::to_string(run));
    }
    Bytes everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.insert(everyByte.end(), std::size_t(b % 5 + 1), static_cast<unsigned char>(b));
    ExpectRoundTrip(everyByte, "every byte");
}

TEST(RunLengthDeflate, EdgeShapesComeBack) {
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"one byte", {42}},
        {"one value only", Bytes(100000, 0)},
        {"two values", Runs({{5000, 0}, {1, 1}, {5000, 0}})},
        {"noise", Noise(70000, 1, 256)},
        {"noise of few values", Noise(70000, 2, 3)},
        // Byte counts that grow like Fibonacci's numbers would give the rarest bytes codes of
        // 24 bits; deflate allows 15.
        {"skewed",
         [] {
             Bytes bytes;
             // The counts go 1, 2, 3, 5, 8 and so on, each the sum of the two before it; previous
             // = count − previous gets back the old count.
             std::size_t previous = 1, count = 1;
             for (int b = 0; b < 25; ++b) {
                 bytes.insert(bytes.end(), count, static_cast<unsigned char>(b));
                 count += previous;
                 previous = count - previous;
             }
             // A fixed seed breaks up the runs while keeping the skewed counts.
             std::shuffle(bytes.begin(), bytes.end(), std::mt19937(4));
             return bytes;
         }()},
        {"long zero run", Runs({{3, 1}, {2000000, 0}, {1, 2}})},
    };
    for (const auto& c : cases) ExpectRoundTrip(c.bytes, c.name);
}

TEST(RunLengthDeflate, RefusesMissingBuffersAndTooLittleRoom) {
    const Bytes input(1000, 3);
    Bytes out(host::RunLengthDeflateBound(input.size()));
    // For this input, one byte less than the bound must give 0, which means failure.
    EXPECT_EQ(host::RunLengthDeflate(input.data(), input.size(), out.data(), out.size() - 1), 0u);
    EXPECT_EQ(host::RunLengthDeflate(nullptr, input.size(), out.data(), out.size()), 0u);
    EXPECT_EQ(host::RunLengthDeflate(input.data(), input.size(), nullptr, out.size()), 0u);
    // Empty input with no input pointer must still produce a stream of nonzero size.
    EXPECT_GT(host::RunLengthDeflate(nullptr, 0, out.data(), out.size()), 0u);
}

TEST(RunLengthDeflate, TellsRunsFromBusyBytes) {
    EXPECT_TRUE(host::MostlyRuns(Bytes(10000, 0).data(), 10000));
    // Two runs of the same value together are one 10000-byte run.
    EXPECT_TRUE(host::MostlyRuns(Runs({{9000, 0}, {1000, 0}}).data(), 10000));
    EXPECT_FALSE(host::MostlyRuns(Noise(10000, 3, 256).data(), 10000));
    // A null pointer and a single byte must both answer false.
    EXPECT_FALSE(host::MostlyRuns(nullptr, 10000));
    EXPECT_FALSE(host::MostlyRuns(Bytes(1, 0).data(), 1));
}

}  // namespace
