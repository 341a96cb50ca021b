// A shader text joined from named parts, so that a compile message can point at a part's own
// name and line. Each part is preceded by a marker line "#line <first> <n> // <name>" that makes
// the driver count the part's lines from its own range: part n starts at line n x 100000 + 1.
// The line number alone tells the part, because some drivers (Mesa) report every location
// under source string 0 whatever the marker says.
#pragma once

#include <string>
#include <vector>

struct ShaderPart {
    std::string name;  // a file name such as "strands_frag.glsl"; no line breaks
    std::string text;
};

// Lines a part may span before its numbers run into the next part's.
constexpr long kShaderPartLines = 100000;

// Parts are numbered from 1 in order; lines before the first marker keep their own numbers. A
// part that does not end its last line gets a line break, so the next marker starts a line.
std::string JoinShaderParts(const std::vector<ShaderPart>& parts);

// Rewrites the location at the start of each log line ("<s>:<line>" or "<s>(<line>)", after an
// optional "ERROR: " or "WARNING: ") into "<name>:<line in part>" or "<name>(<line in part>)"
// when the line falls in the range of a part that `shaderText` marks. Everything else is left
// as it is.
std::string NameShaderParts(const std::string& log, const std::string& shaderText);
