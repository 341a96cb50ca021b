/*
 * Parses typed numbers strictly with the C library's strtod and strtol, and prints numbers back as
 * short text. Both parsers accept only when the whole string is consumed without a range error.
 * FormatNumber prints whole values without decimals and others with the fewest significant digits
 * that read back as the same float. RateText searches continued-fraction convergents for a small
 * ratio and falls back to FormatNumber.
 */
#include "NumberText.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ffhost {

bool ParseNumber(const std::string& text, double* value) {
    // strtod and strtol skip leading white space, so it is refused here; trailing text is caught
    // by the end pointer check.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    // ERANGE catches overflow such as "1e999"; isfinite refuses "inf" and "nan", which strtod
    // accepts.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(parsed)) return false;
    *value = parsed;
    return true;
}

bool ParseInteger(const std::string& text, int* value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // long may be wider than int, so the int range is checked on top of ERANGE.
    if (end != text.c_str() + text.size() || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    *value = static_cast<int>(parsed);
    return true;
}

std::string FormatNumber(double value) {
    char text[32];
    // 120.0 prints as "120"; the 1e15 bound keeps %.0f within the 32-character buffer.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    // Parameter values travel as floats: print the fewest digits that give the same float back.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (static_cast<float>(std::strtod(text, nullptr)) == static_cast<float>(value)) break;
    }
    return text;
}

std::string Counted(std::size_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string RateText(double fps) {
    // Continued fractions find the simplest ratio; rates users type have small denominators.
    constexpr long long kMaxDenominator = 100000;
    constexpr double kRelativeTolerance = 1e-9;
    if (!std::isfinite(fps) || fps <= 0.0) return FormatNumber(fps);
    // Convergents start from 1/0 and floor(fps)/1. For 29.97 they run 29/1, 30/1, 989/33 and then
    // 2997/100, which is within the tolerance.
    long long previousNum = 1, previousDen = 0, num = static_cast<long long>(std::floor(fps)), den = 1;
    double rest = fps - std::floor(fps);
    while (std::fabs(double(num) / den - fps) > fps * kRelativeTolerance) {
        // A remainder near zero means the current convergent is already exact, and dividing by it
        // would blow up.
        if (rest < 1e-12) break;
        const double inverse = 1.0 / rest;
        const long long term = static_cast<long long>(std::floor(inverse));
        rest = inverse - term;
        const long long nextNum = term * num + previousNum, nextDen = term * den + previousDen;
        // A denominator above 100000 means no small ratio fits, so the decimal text is used.
        if (nextDen > kMaxDenominator) return FormatNumber(fps);
        previousNum = num;
        previousDen = den;
        num = nextNum;
        den = nextDen;
    }
    return den == 1 ? std::to_string(num) : std::to_string(num) + "/" + std::to_string(den);
}

}  // namespace ffhost
