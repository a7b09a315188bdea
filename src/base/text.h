#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Reading and quoting text: the one UTF-8 decoder and the one number reader.
namespace raze::base {

// One code point decoded from UTF-8 at `pos`, advancing `pos` past it; nothing
// (and `pos` unchanged) for a byte that does not start a well-formed sequence:
// overlong forms, surrogates, values above U+10FFFF and truncated sequences.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos);

// `text` without the ASCII white space around it.
std::string_view trim(std::string_view text);

enum class NumberStatus { ok, not_a_number, out_of_range };

// A decimal integer: surrounding white space, an optional sign, ASCII digits.
NumberStatus parse_integer(std::string_view text, std::int64_t& value);

// A decimal number in any form a general floating-point reader takes:
// decimal or exponent notation, "inf" and "nan", surrounding white space and
// a sign. Hexadecimal, digit separators and locale decimal marks are refused.
NumberStatus parse_decimal(std::string_view text, double& value);

// The text quoted the way a Python repr quotes a string, so that stray white
// space and control characters are visible in a message. A byte that is not
// valid UTF-8 is shown as \xNN.
std::string quoted(std::string_view text);

}  // namespace raze::base
