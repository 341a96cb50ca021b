// How the host library reports a failure: the message goes to the caller's error text, when it
// asked for one, and the call returns false.
#pragma once

#include <cstdint>
#include <string>

namespace host {

inline bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

inline std::string SizeText(std::uint32_t width, std::uint32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace host
