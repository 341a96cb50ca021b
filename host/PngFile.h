// PNG files in and out of the host's picture type, and JPEG files in. Files hold straight alpha,
// top row first; pictures are premultiplied, bottom row first, so both directions convert and flip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Picture.h"

namespace host {

// Reads any PNG stb can decode (grey, grey-alpha, RGB, RGBA, 8 or 16 bits) or a baseline or
// progressive JPEG as premultiplied RGBA8. On failure leaves the picture untouched and says why.
bool LoadPicture(const std::string& path, Picture* picture, std::string* error);

// Encodes the picture as an 8-bit straight-alpha RGBA PNG file's bytes.
bool EncodePng(const Picture& picture, std::vector<std::uint8_t>* png, std::string* error);

// Writes the picture as an 8-bit straight-alpha RGBA PNG. The file appears whole or not at all:
// a full disk or a failed close leaves what was at `path` before, and says why.
bool SavePng(const std::string& path, const Picture& picture, std::string* error);

}  // namespace host
