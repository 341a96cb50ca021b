/*
 * Suggests known names for a mistyped one. Both strings are folded, compared by edit distance, and
 * a name the typed text starts with counts as one slip. Names within a third of the typed length
 * are kept once each, stably sorted by distance and trimmed to the requested count. DidYouMean
 * turns that list into one sentence.
 */
#include "Suggestions.h"

#include <algorithm>
#include <cctype>

namespace ffhost {
namespace {

// Drops spaces, dashes and underscores and lowercases the rest: "--Input_File" becomes
// "inputfile".
std::string Folded(const std::string& text) {
    std::string folded;
    for (unsigned char c : text) {
        if (c == ' ' || c == '-' || c == '_') continue;
        folded += static_cast<char>(std::tolower(c));
    }
    return folded;
}

// Single-row Levenshtein distance: row[j] holds the distance from the first i characters of a to
// the first j of b, and diagonal keeps the previous row's value at j-1. For example, "abc" against
// "abd" gives 1.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::vector<std::string> ClosestNames(const std::string& typed, const std::vector<std::string>& known,
                                      std::size_t count) {
    const std::string word = Folded(typed);
    // A third of the word may be wrong, and at least one character.
    const std::size_t allowed = std::max<std::size_t>(1, (word.size() + 1) / 3);
    std::vector<std::pair<std::size_t, std::string>> near;
    for (const std::string& name : known) {
        const std::string folded = Folded(name);
        std::size_t distance = EditDistance(word, folded);
        // A name that starts with what was typed is as close as one slip.
        if (!word.empty() && folded.rfind(word, 0) == 0) distance = std::min<std::size_t>(distance, 1);
        // A name listed twice in known is kept only once, at its first position.
        const bool seen =
            std::any_of(near.begin(), near.end(), [&name](const auto& n) { return n.second == name; });
        if (distance <= allowed && !seen) near.emplace_back(distance, name);
    }
    // The sort is stable, so names at equal distance keep the order of known.
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < near.size() && i < count; ++i) names.push_back(near[i].second);
    return names;
}

std::string DidYouMean(const std::string& typed, const std::vector<std::string>& known) {
    const std::vector<std::string> names = ClosestNames(typed, known);
    if (names.empty()) return {};
    std::string text = "did you mean ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Two names give "'a' or 'b'"; three give "'a', 'b' or 'c'".
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += "'" + names[i] + "'";
    }
    return text + "?";
}

}  // namespace ffhost
