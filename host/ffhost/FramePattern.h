// Frame patterns in file names: only "%d" and "%0Nd" number frames, so "key 100%.png" or
// "clip_50%.mp4" are plain names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace ffhost {

struct FrameField {
    std::size_t position = 0;  // of the '%'
    std::size_t length = 0;    // "%04d" is 4
    int width = 0;             // digits the number is padded to; 0 for none
};

// The number fields in `path`, counted; a '%' that starts no field is an ordinary character.
int CountFrameFields(const std::string& path);

// The first number field, if any.
std::optional<FrameField> FindFrameField(const std::string& path);

// The file name a pattern (one field) gives for `index`; the path itself when it has no field.
std::string PatternFramePath(const std::string& pattern, int index);

// The frame number in `name` when it matches the pattern (see MatchesPattern).
std::optional<int> PatternFrameNumber(const std::string& pattern, const std::string& name);

// True when `name` is what the pattern gives for some frame number: the text around the field
// with digits in place of it (at least the field's width of them).
bool MatchesPattern(const std::string& pattern, const std::string& name);

}  // namespace ffhost
