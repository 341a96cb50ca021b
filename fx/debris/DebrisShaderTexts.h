// The fragment texts of the debris programs, each drawn with the full-screen vertex program; the
// render text also gives the composite program and one program per shape. An effect may replace them; the
// built-in ones are embedded at build time.
#pragma once

#include <string_view>

namespace orv::fx::debris {

struct ShaderTexts {
    std::string_view simulation;
    std::string_view render;
    std::string_view atlas;
    std::string_view tiles;
    std::string_view blocks;
};

const ShaderTexts& BuiltInShaders();

}  // namespace orv::fx::debris
