// A fast zlib stream for pictures that are mostly empty: one deflate block with the fixed codes,
// whose only matches repeat the byte before. A keyed frame's PNG rows, filtered, are mostly long
// runs of zeros, which this writes in about a millisecond where a general compressor spends more
// than ten hashing every byte of them; on busy pictures it would make larger files, so
// `MostlyRuns` tells the two apart first.
#pragma once

#include <cstddef>

namespace host {

// True when most bytes of `data` repeat the byte before them (judged on a sample).
bool MostlyRuns(const unsigned char* data, std::size_t length);

// The most bytes RunLengthDeflate writes for `length` bytes of input.
std::size_t RunLengthDeflateBound(std::size_t length);

// Writes `data` as a zlib stream into `out`, which holds `capacity` bytes; returns the stream's
// size, or 0 when `capacity` is below the bound or a pointer is null.
std::size_t RunLengthDeflate(const unsigned char* data, std::size_t length, unsigned char* out,
                             std::size_t capacity);

}  // namespace host
