#pragma once

#include <cstdint>

namespace raze::base {

// An exact ratio of two 64-bit integers, not reduced: a frame rate (24000/1001),
// a frame count that may be fractional (half an overlap), an edit rate. A whole
// number converts implicitly, so a frame index can stand where a count is asked.
struct Rational {
    std::int64_t num = 0;
    std::int64_t den = 1;
    constexpr Rational() = default;
    constexpr Rational(std::int64_t whole) : num(whole) {}  // NOLINT: implicit on purpose
    constexpr Rational(std::int64_t numerator, std::int64_t denominator)
        : num(numerator), den(denominator)
    {
    }
    friend constexpr bool operator==(const Rational&, const Rational&) = default;
};

}  // namespace raze::base
