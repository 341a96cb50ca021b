// A shader text joined from named parts, so that a compile message can point at a part's own
// name and line. Each part is preceded by a marker line "#line <first> <n> // <name>" that makes
// the driver count the part's lines from its own range: part n starts at line n x 100000 + 1, or
// further on when the part is a file whose first lines stand elsewhere (its version line).
// A part whose text was rewritten lists the names it changed on its marker line, after
// " // renamed ", as "<compiled>=<written>" separated by spaces; messages give them back as written.
// The line number alone tells the part, because some drivers (Mesa) report every location
// under source string 0 whatever the marker says.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A name the text of a part carries in place of the one its author wrote.
struct ShaderRename {
    std::string compiled;  // identifiers only
    std::string written;
};

struct ShaderPart {
    ShaderPart(std::string partName, std::string partText, long partFirstLine = 1,
               std::vector<ShaderRename> partRenamed = {})
        : name(std::move(partName)),
          text(std::move(partText)),
          firstLine(partFirstLine),
          renamed(std::move(partRenamed)) {}

    std::string name;  // a file name such as "strands_frag.glsl"; no line breaks
    std::string text;
    long firstLine = 1;  // the line of its file the text starts at
    std::vector<ShaderRename> renamed;
};

// Lines a part may span before its numbers run into the next part's.
constexpr long kShaderPartLines = 100000;

// Parts are numbered from 1 in order; lines before the first marker keep their own numbers. A
// part that does not end its last line gets a line break, so the next marker starts a line.
std::string JoinShaderParts(const std::vector<ShaderPart>& parts);

// A whole program whose text starts with `versionLine` (such as "#version 410 core"), which the
// language wants ahead of everything, followed by the parts.
std::string JoinVersionedParts(std::string_view versionLine, const std::vector<ShaderPart>& parts);

// A shader file that starts with its version line, split into that line and the rest as a part
// counted from the file's line 2; a text without a line break is all version line.
struct VersionedFile {
    std::string_view versionLine;
    ShaderPart body;
};
VersionedFile SplitVersionLine(std::string_view fileName, std::string_view fileText);

// Rewrites the location at the start of each log line ("<s>:<line>" or "<s>(<line>)", after an
// optional "ERROR: " or "WARNING: ") into "<name>:<line in part>" or "<name>(<line in part>)"
// when the line falls in the range of a part that `shaderText` marks. Everything else is left
// as it is. Names the part renamed are given back as written on the lines that name the part.
std::string NameShaderParts(const std::string& log, const std::string& shaderText);
