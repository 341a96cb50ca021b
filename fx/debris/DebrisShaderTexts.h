// The fragment texts of the four debris programs, each drawn with the full-screen vertex
// program. An effect may replace them; the built-in ones are embedded at build time.
#pragma once

#include <string_view>

namespace orv::fx::debris {

struct ShaderTexts {
    std::string_view simulation;
    std::string_view render;
    std::string_view atlas;
    std::string_view tiles;
};

const ShaderTexts& BuiltInShaders();

}  // namespace orv::fx::debris
