#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

// Integer arithmetic wider than the 64-bit counts it serves, so products such
// as frames x 48000 x 1001 never overflow on the way to a result that fits.
// This header is the only place that names the compiler's 128-bit integer; an
// MSVC build would provide the same type and functions (std::_Signed128 or
// _mul128 / _div128) here and nowhere else.
namespace raze::base::wide {

__extension__ typedef __int128 Int128;

// Division rounded towards minus infinity; divisor must not be zero.
template <typename T> constexpr T floor_div(T a, T b)
{
    const T q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Remainder with the sign of the divisor: a == floor_div(a, b) * b + floor_mod(a, b).
template <typename T> constexpr T floor_mod(T a, T b)
{
    const T r = a % b;
    return (r != 0 && ((r < 0) != (b < 0))) ? r + b : r;
}

// a / b rounded to the nearest integer, exact halves to the even neighbour.
inline Int128 div_round_half_even(Int128 a, Int128 b)
{
    if (b < 0) {
        a = -a;
        b = -b;
    }
    const Int128 q = floor_div(a, b);
    const Int128 twice_rest = 2 * (a - q * b);  // in [0, 2b)
    if (twice_rest > b || (twice_rest == b && q % 2 != 0)) {
        return q + 1;
    }
    return q;
}

// The value as a 64-bit integer, or nothing when it does not fit.
inline std::optional<std::int64_t> narrow(Int128 v)
{
    if (v < std::numeric_limits<std::int64_t>::min() ||
        v > std::numeric_limits<std::int64_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(v);
}

// The nearest 64-bit integer to `value`, exact halves to the even neighbour
// (the default rounding mode, which this program never changes); nothing for
// NaN, infinities and values at or beyond 2^63.
inline std::optional<std::int64_t> nearest_int64(double value)
{
    // 2^63 is exact in a double; it is the first value past the range.
    constexpr double limit = 9223372036854775808.0;
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -limit && rounded < limit)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(rounded);
}

}  // namespace raze::base::wide
