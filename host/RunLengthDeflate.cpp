#include "RunLengthDeflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <queue>
#include <vector>

namespace host {
namespace {

constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 258;
constexpr int kEndOfBlock = 256;
constexpr int kLiteralLengthSymbols = 286;
constexpr int kCodeLengthSymbols = 19;
constexpr int kLongestCode = 15;
constexpr int kLongestCodeLengthCode = 7;
// The order in which a dynamic block lists the code lengths of its code-length code.
constexpr std::array<int, kCodeLengthSymbols> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                  11, 4,  12, 3, 13, 2, 14, 1, 15};

// A match length's symbol and the extra bits that pick it out of the symbol's range.
struct LengthSymbol {
    std::uint16_t symbol = 0;
    std::uint8_t extraCount = 0;
    std::uint8_t extra = 0;
};

std::array<LengthSymbol, kMaxMatch + 1> MakeLengthSymbols() {
    std::array<LengthSymbol, kMaxMatch + 1> table{};
    // Symbols 257 to 284 cover lengths 3 to 257 in ranges that double every four symbols from
    // 265 on; 285 is 258 alone.
    int symbol = 257, base = 3, extraCount = 0;
    for (int length = int(kMinMatch); length < int(kMaxMatch); ++length) {
        if (length >= base + (1 << extraCount)) {
            base += 1 << extraCount;
            ++symbol;
            if (symbol >= 265 && (symbol - 265) % 4 == 0) ++extraCount;
        }
        table[length] = {std::uint16_t(symbol), std::uint8_t(extraCount), std::uint8_t(length - base)};
    }
    table[kMaxMatch] = {285, 0, 0};
    return table;
}

const std::array<LengthSymbol, kMaxMatch + 1>& LengthSymbols() {
    static const auto table = MakeLengthSymbols();
    return table;
}

// How many bytes from `from` on repeat data[from - 1], up to `end`.
std::size_t RunLength(const unsigned char* data, std::size_t from, std::size_t end) {
    const unsigned char byte = data[from - 1];
    std::uint64_t word;
    std::memset(&word, byte, sizeof word);
    std::size_t i = from;
    while (i + 8 <= end) {
        std::uint64_t next;
        std::memcpy(&next, data + i, sizeof next);
        if (next != word) break;
        i += 8;
    }
    while (i < end && data[i] == byte) ++i;
    return i - from;
}

// Splits `data` into literals and matches of the byte before (distance 1), the one parse that
// both the counting and the writing pass follow.
template <typename OnLiteral, typename OnMatch>
void Parse(const unsigned char* data, std::size_t length, OnLiteral onLiteral, OnMatch onMatch) {
    std::size_t i = 0;
    while (i < length) {
        onLiteral(data[i]);
        ++i;
        if (i + kMinMatch > length || data[i] != data[i - 1]) continue;
        std::size_t run = RunLength(data, i, length);
        while (run >= kMinMatch) {
            const std::size_t match = std::min(run, kMaxMatch);
            onMatch(match);
            i += match;
            run -= match;
        }
    }
}

// Huffman code lengths for `frequencies`, none above `limit`. Symbols never used get no code;
// at least two symbols get one, so that every decoder takes the code as complete.
std::vector<std::uint8_t> CodeLengths(std::vector<std::uint64_t> frequencies, int limit) {
    const int count = int(frequencies.size());
    int used = 0;
    for (std::uint64_t& f : frequencies) used += f > 0;
    for (int s = 0; used < 2 && s < count; ++s) {
        if (frequencies[s] == 0) {
            frequencies[s] = 1;
            ++used;
        }
    }
    std::vector<std::uint8_t> lengths(count, 0);
    for (;;) {
        // Leaves are 0 .. count-1, inner nodes follow; the queue pops the least weight first.
        using Node = std::pair<std::uint64_t, int>;
        std::priority_queue<Node, std::vector<Node>, std::greater<Node>> queue;
        std::vector<int> parent(2 * count, -1);
        for (int s = 0; s < count; ++s) {
            if (frequencies[s] > 0) queue.push({frequencies[s], s});
        }
        int next = count;
        while (queue.size() > 1) {
            const Node a = queue.top();
            queue.pop();
            const Node b = queue.top();
            queue.pop();
            parent[a.second] = parent[b.second] = next;
            queue.push({a.first + b.first, next++});
        }
        int longest = 0;
        for (int s = 0; s < count; ++s) {
            int depth = 0;
            if (frequencies[s] > 0) {
                for (int n = s; parent[n] >= 0; n = parent[n]) ++depth;
            }
            lengths[s] = std::uint8_t(depth);
            longest = std::max(longest, depth);
        }
        if (longest <= limit) return lengths;
        // Too deep: flatten the weights and build again; equal weights end in a balanced tree.
        for (std::uint64_t& f : frequencies) f = f > 0 ? (f + 1) / 2 : 0;
    }
}

unsigned Reversed(unsigned code, int length) {
    unsigned reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    return reversed;
}

// A prefix code as deflate writes it: canonical codes from their lengths, each bit-reversed,
// since deflate sends a Huffman code from its highest bit and every other field from its lowest.
struct PrefixCode {
    std::vector<std::uint8_t> lengths;
    std::vector<std::uint16_t> codes;
};

PrefixCode MakePrefixCode(const std::vector<std::uint64_t>& frequencies, int limit) {
    PrefixCode code{CodeLengths(frequencies, limit), {}};
    std::array<unsigned, kLongestCode + 1> perLength{};
    for (std::uint8_t l : code.lengths) ++perLength[l];
    perLength[0] = 0;
    std::array<unsigned, kLongestCode + 1> next{};
    unsigned first = 0;
    for (int l = 1; l <= kLongestCode; ++l) {
        first = (first + perLength[l - 1]) << 1;
        next[l] = first;
    }
    code.codes.assign(code.lengths.size(), 0);
    for (std::size_t s = 0; s < code.lengths.size(); ++s) {
        const int l = code.lengths[s];
        if (l > 0) code.codes[s] = std::uint16_t(Reversed(next[l]++, l));
    }
    return code;
}

// Deflate's bit stream, filled from the lowest bit of each byte up.
class BitWriter {
public:
    explicit BitWriter(unsigned char* out) : out_(out) {}

    void Put(std::uint32_t bits, int count) {
        pending_ |= std::uint64_t(bits) << pendingCount_;
        pendingCount_ += count;
        if (pendingCount_ >= 32) {
            for (int i = 0; i < 4; ++i) out_[written_ + i] = static_cast<unsigned char>(pending_ >> (8 * i));
            written_ += 4;
            pending_ >>= 32;
            pendingCount_ -= 32;
        }
    }

    // Pads to a whole byte and returns the bytes written.
    std::size_t Finish() {
        while (pendingCount_ > 0) {
            out_[written_++] = static_cast<unsigned char>(pending_);
            pending_ >>= 8;
            pendingCount_ = std::max(pendingCount_ - 8, 0);
        }
        return written_;
    }

private:
    unsigned char* out_;
    std::size_t written_ = 0;
    std::uint64_t pending_ = 0;
    int pendingCount_ = 0;
};

// The block's codes: literals and lengths from the parse's counts; two distance codes of one bit
// each, of which only the first (distance 1) is used, so that every decoder takes them as a
// complete code; and the code that lists their lengths.
struct BlockCodes {
    PrefixCode literals;
    PrefixCode distances;
    PrefixCode codeLengths;
    int literalCount = 257;  // literal and length codes listed: unused ones at the end are left out
    int codeLengthCount = 4;
};

BlockCodes MakeBlockCodes(const std::vector<std::uint64_t>& literalFrequencies) {
    BlockCodes block;
    block.literals = MakePrefixCode(literalFrequencies, kLongestCode);
    block.distances = MakePrefixCode({1, 1}, kLongestCode);
    for (int s = 257; s < kLiteralLengthSymbols; ++s) {
        if (block.literals.lengths[s] > 0) block.literalCount = s + 1;
    }
    // The lengths are listed one symbol each (0 to 15), without the repeat symbols 16 to 18.
    std::vector<std::uint64_t> lengthFrequencies(kCodeLengthSymbols, 0);
    for (int s = 0; s < block.literalCount; ++s) ++lengthFrequencies[block.literals.lengths[s]];
    for (std::uint8_t l : block.distances.lengths) ++lengthFrequencies[l];
    block.codeLengths = MakePrefixCode(lengthFrequencies, kLongestCodeLengthCode);
    for (int i = 0; i < kCodeLengthSymbols; ++i) {
        if (block.codeLengths.lengths[kCodeLengthOrder[i]] > 0)
            block.codeLengthCount = std::max(block.codeLengthCount, i + 1);
    }
    return block;
}

void WriteBlockHeader(const BlockCodes& block, BitWriter* bits) {
    bits->Put(1 | (2 << 1), 3);  // the last block, with codes of its own
    bits->Put(std::uint32_t(block.literalCount - 257), 5);
    bits->Put(std::uint32_t(block.distances.lengths.size() - 1), 5);
    bits->Put(std::uint32_t(block.codeLengthCount - 4), 4);
    for (int i = 0; i < block.codeLengthCount; ++i)
        bits->Put(block.codeLengths.lengths[kCodeLengthOrder[i]], 3);
    const PrefixCode& listed = block.codeLengths;
    for (int s = 0; s < block.literalCount; ++s) {
        const std::uint8_t l = block.literals.lengths[s];
        bits->Put(listed.codes[l], listed.lengths[l]);
    }
    for (std::uint8_t l : block.distances.lengths) bits->Put(listed.codes[l], listed.lengths[l]);
}

}  // namespace

bool MostlyRuns(const unsigned char* data, std::size_t length) {
    // A prime stride, so that the sample does not follow the pixels' four channels.
    constexpr std::size_t kStride = 61;
    if (!data || length < 2) return false;
    std::size_t sampled = 0, repeated = 0;
    for (std::size_t i = 1; i < length; i += kStride) {
        ++sampled;
        repeated += data[i] == data[i - 1];
    }
    return repeated * 4 >= sampled * 3;
}

std::size_t RunLengthDeflateBound(std::size_t length) {
    // Fifteen bits per literal at worst, the code tables, zlib's header and checksum.
    return 2 * length + 512;
}

std::size_t RunLengthDeflate(const unsigned char* data, std::size_t length, unsigned char* out,
                             std::size_t capacity) {
    if ((!data && length) || !out || capacity < RunLengthDeflateBound(length)) return 0;
    const auto& lengthSymbols = LengthSymbols();
    std::vector<std::uint64_t> frequencies(kLiteralLengthSymbols, 0);
    Parse(
        data, length, [&](unsigned char byte) { ++frequencies[byte]; },
        [&](std::size_t match) { ++frequencies[lengthSymbols[match].symbol]; });
    frequencies[kEndOfBlock] = 1;
    const BlockCodes block = MakeBlockCodes(frequencies);

    out[0] = 0x78;  // deflate with a 32 KB window
    out[1] = 0x01;  // no dictionary, fastest level: 0x7801 is a multiple of 31, as zlib requires
    BitWriter bits(out + 2);
    WriteBlockHeader(block, &bits);
    const auto& codes = block.literals.codes;
    const auto& lengths = block.literals.lengths;
    const std::uint32_t distanceOne = block.distances.codes[0];
    const int distanceOneLength = block.distances.lengths[0];
    Parse(
        data, length, [&](unsigned char byte) { bits.Put(codes[byte], lengths[byte]); },
        [&](std::size_t match) {
            // The length's code, its extra bits and the distance, at most 15 + 5 + 1 bits.
            const LengthSymbol& symbol = lengthSymbols[match];
            const int codeLength = lengths[symbol.symbol];
            bits.Put(codes[symbol.symbol] | std::uint32_t(symbol.extra) << codeLength |
                         distanceOne << (codeLength + symbol.extraCount),
                     codeLength + symbol.extraCount + distanceOneLength);
        });
    bits.Put(codes[kEndOfBlock], lengths[kEndOfBlock]);
    std::size_t size = 2 + bits.Finish();
    const std::uint32_t checksum = libdeflate_adler32(1, data, length);
    for (int shift = 24; shift >= 0; shift -= 8) out[size++] = static_cast<unsigned char>(checksum >> shift);
    return size;
}

}  // namespace host
