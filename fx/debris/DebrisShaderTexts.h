// The fragment texts of the debris programs, each drawn with the full-screen vertex program; the
// render text also gives the composite program and one program per shape. An effect may replace them; the
// built-in ones are embedded at build time.
#pragma once

#include <string_view>

namespace orv::fx::debris {

// One text as its file holds it, version line first, and the name compile messages give it.
struct ShaderFile {
    std::string_view name;
    std::string_view text;
};

struct ShaderTexts {
    ShaderFile simulation;
    ShaderFile render;
    ShaderFile atlas;
    ShaderFile tiles;
    ShaderFile blocks;
};

const ShaderTexts& BuiltInShaders();

}  // namespace orv::fx::debris
