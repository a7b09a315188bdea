/*
 * Decodes UTF-8, trims ASCII white space, reads decimal numbers and renders arbitrary bytes as a
 * quoted literal for messages. Both number readers trim, take off one sign and then let
 * std::from_chars convert, so the locale has no influence on the result. The quoting loop walks
 * its text with the decoder, and escapes bytes the decoder refuses and code points the range table
 * excludes. Nothing is kept between calls.
 */
#include "base/text.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace raze::base {
namespace {

constexpr std::string_view WHITE_SPACE = " \t\n\v\f\r";

// Printable in the sense of a Python repr: not a control, format, private-use,
// surrogate or non-character code point, and not a separator other than the
// ASCII space. Unassigned code points cannot be told apart without the
// Unicode tables and count as printable.
bool is_printable(char32_t cp)
{
    struct Range {
        char32_t first, last;
    };
    static constexpr Range non_printable[] = {
        {0x0000, 0x001F},     {0x007F, 0x00A0},   {0x00AD, 0x00AD},   {0x0600, 0x0605},
        {0x061C, 0x061C},     {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
        {0x08E2, 0x08E2},     {0x1680, 0x1680},   {0x180E, 0x180E},   {0x2000, 0x200F},
        {0x2028, 0x202F},     {0x205F, 0x2064},   {0x2066, 0x206F},   {0x3000, 0x3000},
        {0xD800, 0xF8FF},     {0xFDD0, 0xFDEF},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
        {0x110BD, 0x110BD},   {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
        {0x1D173, 0x1D17A},   {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xF0000, 0xFFFFD},
        {0x100000, 0x10FFFD},
    };
    // The mask drops the plane bits and the lowest bit, so both values of a pair give 0xFFFE:
    // 0x1FFFF & 0xFFFE is 0xFFFE. The table therefore needs no entry per plane.
    if ((cp & 0xFFFE) == 0xFFFE) {
        return false;  // the two non-characters at the end of every plane
    }
    return std::none_of(std::begin(non_printable), std::end(non_printable),
                        [cp](const Range& r) { return cp >= r.first && cp <= r.last; });
}

// Writes the lowest `digits` hex digits, highest first: 0x200B with 4 digits starts at shift 12
// and gives 200b. Higher bits are dropped silently, so the caller must choose a width that holds
// the value.
void append_escape(std::string& out, char prefix, char32_t value, int digits)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '\\';
    out += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += hex[(value >> shift) & 0xF];
    }
}

// The sign of a number, taken off `body`; from_chars reads a minus sign but
// no plus sign, and neither after white space.
bool take_sign(std::string_view& body)
{
    const bool negative = !body.empty() && body.front() == '-';
    // One sign at most is removed: "--5" leaves "-5", so a caller still has to refuse a second
    // sign itself.
    if (!body.empty() && (body.front() == '+' || negative)) {
        body.remove_prefix(1);
    }
    return negative;
}

}  // namespace

// `pos` must lie inside the text, because the lead byte is read without a bounds check.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
        return std::nullopt;
    }
    // The last byte needed is at pos + extra, so equality already means truncation: a three-byte
    // lead at index 5 of a 7-byte text needs index 7.
    if (pos + extra >= text.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i <= extra; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Six bits join per continuation byte: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    // `min` is the first code point that needs this length, which catches overlong forms: C0 80
    // decodes to 0, below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return std::nullopt;
    }
    pos += extra + 1;
    return cp;
}

std::string_view trim(std::string_view text)
{
    const auto first = text.find_first_not_of(WHITE_SPACE);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(WHITE_SPACE) - first + 1);
}

NumberStatus parse_integer(std::string_view text, std::int64_t& value)
{
    std::string_view digits = trim(text);
    const bool negative = take_sign(digits);
    // Checking the digits first leaves overflow as the one way from_chars can fail, so "12a" and
    // "--5" are told apart from a number that is too big.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return NumberStatus::not_a_number;
    }
    // Read with its minus sign, so that the most negative value fits.
    const char* first = negative ? digits.data() - 1 : digits.data();
    const char* last = digits.data() + digits.size();
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc{} && end == last ? NumberStatus::ok : NumberStatus::out_of_range;
}

NumberStatus parse_decimal(std::string_view text, double& value)
{
    std::string_view body = trim(text);
    const bool negative = take_sign(body);
    const char* last = body.data() + body.size();
    // The reader may store a value before the text is refused ("1.5x" stores 1.5), so `value`
    // counts only when the status is ok.
    const auto [end, error] = std::from_chars(body.data(), last, value, std::chars_format::general);
    // A second sign, and "nan(chars)", are not numbers either.
    if (body.empty() || body.front() == '+' || body.front() == '-' ||
        body.find('(') != std::string_view::npos) {
        return NumberStatus::not_a_number;
    }
    if (error == std::errc::result_out_of_range) {
        return NumberStatus::out_of_range;
    }
    if (error != std::errc{} || end != last) {
        return NumberStatus::not_a_number;
    }
    if (negative) {
        // Negating afterwards also covers "-inf" and turns "-0" into negative zero.
        value = -value;
    }
    return NumberStatus::ok;
}

std::string quoted(std::string_view text)
{
    const bool has_single = text.find('\'') != std::string_view::npos;
    const bool has_double = text.find('"') != std::string_view::npos;
    // Double quotes are used only when they avoid escaping. Text holding both kinds gets single
    // quotes, with the single ones inside escaped.
    const char quote = has_single && !has_double ? '"' : '\'';
    std::string out(1, quote);
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t begin = pos;
        const std::optional<char32_t> cp = decode_utf8(text, pos);
        if (!cp) {
            // A failed decode leaves `pos` on the bad byte. Stepping over that one byte keeps the
            // loop moving and lets the next byte start a sequence of its own.
            append_escape(out, 'x', static_cast<unsigned char>(text[pos]), 2);
            ++pos;
        } else if (*cp == '\\' || *cp == static_cast<char32_t>(quote)) {
            out += '\\';
            out += static_cast<char>(*cp);
        } else if (*cp == '\t') {
            out += "\\t";
        } else if (*cp == '\n') {
            out += "\\n";
        } else if (*cp == '\r') {
            out += "\\r";
        } else if (is_printable(*cp)) {
            out.append(text.substr(begin, pos - begin));
        } else if (*cp <= 0xFF) {
            append_escape(out, 'x', *cp, 2);
        } else if (*cp <= 0xFFFF) {
            append_escape(out, 'u', *cp, 4);
        } else {
            append_escape(out, 'U', *cp, 8);
        }
    }
    out += quote;
    return out;
}

}  // namespace raze::base
