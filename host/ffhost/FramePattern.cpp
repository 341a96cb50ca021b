/*
 * Reads printf-style frame number fields ("%d" or "%0Nd") in paths and converts both ways: a frame
 * index to a file name, and a file name back to its number. FieldAt is the only parser. The
 * counting, first-field and matching functions all try it at each '%', so a '%' that starts no
 * valid field, such as in "%5d" with no zero, stays ordinary text. Only the first field takes part
 * in naming and matching.
 */
#include "FramePattern.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace ffhost {
namespace {

// Caps the padding width so a long run of width digits cannot overflow: "%0999d" pads to 32.
constexpr int kMaxFieldWidth = 32;

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The field starting at `at` (a '%'), if one does: "%d", or "%0" followed by digits and "d".
std::optional<FrameField> FieldAt(const std::string& path, std::size_t at) {
    std::size_t end = at + 1;
    int width = 0;
    // After "%0" at least one digit must follow, so "%0d" is rejected. Plain "%d" skips this
    // branch and keeps width 0.
    if (end < path.size() && path[end] == '0') {
        ++end;
        const std::size_t digits = end;
        while (end < path.size() && IsDigit(path[end])) {
            width = std::min(width * 10 + (path[end] - '0'), kMaxFieldWidth);
            ++end;
        }
        if (end == digits) return std::nullopt;
    }
    if (end >= path.size() || path[end] != 'd') return std::nullopt;
    // Length runs from the '%' through the 'd': "%04d" at offset 10 gives {10, 4, 4}.
    return FrameField{at, end + 1 - at, width};
}

}  // namespace

int CountFrameFields(const std::string& path) {
    int count = 0;
    // The search resumes one past each '%'. In "%%d" the first '%' fails and the second yields a
    // "%d" field.
    for (std::size_t at = path.find('%'); at != std::string::npos; at = path.find('%', at + 1)) {
        if (FieldAt(path, at)) ++count;
    }
    return count;
}

std::optional<FrameField> FindFrameField(const std::string& path) {
    for (std::size_t at = path.find('%'); at != std::string::npos; at = path.find('%', at + 1)) {
        if (auto field = FieldAt(path, at)) return field;
    }
    return std::nullopt;
}

std::string PatternFramePath(const std::string& pattern, int index) {
    const std::optional<FrameField> field = FindFrameField(pattern);
    if (!field) return pattern;
    std::string number = std::to_string(index);
    // Pads only up to the width and never cuts. With width 4, index 7 gives "0007" and index 12345
    // stays "12345".
    if (static_cast<int>(number.size()) < field->width) number.insert(0, field->width - number.size(), '0');
    return pattern.substr(0, field->position) + number + pattern.substr(field->position + field->length);
}

bool MatchesPattern(const std::string& pattern, const std::string& name) {
    const std::optional<FrameField> field = FindFrameField(pattern);
    if (!field) return false;
    const std::string before = pattern.substr(0, field->position);
    const std::string after = pattern.substr(field->position + field->length);
    // Requires room for at least one digit between the text before and after the field, so the
    // prefix and suffix can never overlap.
    if (name.size() < before.size() + after.size() + 1 || name.compare(0, before.size(), before) != 0 ||
        name.compare(name.size() - after.size(), after.size(), after) != 0) {
        return false;
    }
    const std::string digits = name.substr(before.size(), name.size() - before.size() - after.size());
    // The digit run must be at least the field width long, and at least one digit. With "%04d",
    // "f_042" fails while "f_12345" matches; with "%d", "f_0042" also matches.
    return static_cast<int>(digits.size()) >= std::max(field->width, 1) &&
           std::all_of(digits.begin(), digits.end(), IsDigit);
}

std::optional<int> PatternFrameNumber(const std::string& pattern, const std::string& name) {
    const std::optional<FrameField> field = FindFrameField(pattern);
    if (!field || !MatchesPattern(pattern, name)) return std::nullopt;
    const std::size_t after = pattern.size() - field->position - field->length;
    // The digits start at the field's own position, because a matching name shares the pattern's
    // text before the field character for character.
    const std::string digits = name.substr(field->position, name.size() - field->position - after);
    // Leading zeros add nothing: "0042" gives 42. A value past INT_MAX gives no number.
    long number = 0;
    for (char digit : digits) {
        number = number * 10 + (digit - '0');
        if (number > INT_MAX) return std::nullopt;
    }
    return static_cast<int>(number);
}

}  // namespace ffhost
