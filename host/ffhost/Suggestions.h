// "Did you mean ...": the known names closest to a mistyped one, for options and parameters.
#pragma once

#include <string>
#include <vector>

namespace ffhost {

// Up to `count` of `known` closest to `typed` by edit distance (case and spaces, dashes and
// underscores ignored), nearest first; only those near enough to be a slip of the keys.
std::vector<std::string> ClosestNames(const std::string& typed, const std::vector<std::string>& known,
                                      std::size_t count = 3);

// "did you mean '--input' or '-i'?", or empty when nothing is close.
std::string DidYouMean(const std::string& typed, const std::vector<std::string>& known);

}  // namespace ffhost
