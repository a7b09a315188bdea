/*
 * Converts between frame counts, sample counts and timecode text with integer arithmetic for a
 * frame-rate label. The label is looked up in one of two config tables: the exact ratio serves the
 * sample conversions, the nominal whole rate serves the timecode ones. A frame index links the two
 * halves, so going from text to samples or back is one conversion of each kind in turn. Results
 * that could overflow are worked out in 128 bits and narrowed at the end, and user text is escaped
 * before it enters an error message.
 */
#include "pipeline/timing.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <vector>

#include "errors/errors.h"
#include "platform_utils/wide_math.h"

namespace raze::pipeline {
namespace {

namespace wide = platform_utils::wide;
using wide::floor_div;
using wide::floor_mod;
using wide::Int128;

// Drop-frame counting skips two frame numbers at the start of every minute
// except each tenth (SMPTE ST 12-1); the same two for any nominal rate.
constexpr std::int64_t _DROPPED_PER_MINUTE = 2;

// Joins the labels for the error in lookup: three labels a, b and c read "a, b or c", and a single
// label stands alone.
std::string known_labels()
{
    std::string out;
    for (std::size_t i = 0; i < config::FPS_RATES.size(); ++i) {
        if (i > 0) {
            out += i + 1 == config::FPS_RATES.size() ? " or " : ", ";
        }
        out += config::FPS_RATES[i].first;
    }
    return out;
}

// Scans linearly for an exact match and returns the value by copy. The error lists the labels of
// FPS_RATES whichever table was searched, so both tables need the same labels for its advice to
// hold.
template <typename Table>
auto lookup(const Table& table, std::string_view fps_string)
{
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const auto& entry) { return entry.first == fps_string; });
    if (it == table.end()) {
        throw LookupError("Unknown frame rate \"" + std::string(fps_string) +
                          "\": choose one of " + known_labels() + ".");
    }
    return it->second;
}

std::int64_t nominal_rate(std::string_view fps_string)
{
    return lookup(config::FPS_NOMINAL, fps_string);
}

// Brings a 128-bit result back to 64 bits, or throws when it does not fit. The text in `what`
// opens the error sentence, so it starts with a capital.
std::int64_t checked(Int128 value, const char* what)
{
    if (const auto narrowed = wide::narrow(value)) {
        return *narrowed;
    }
    throw InvalidValueError(std::string(what) + " is too large to represent.");
}

// --- Quoting of user text in messages -------------------------------------

// One code point decoded from UTF-8, or nothing for a byte that does not
// start a well-formed sequence (overlong forms and surrogates included).
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos)
{
    // The bytes are compared as unsigned, since a plain char may be negative for 0x80 and above.
    // `pos` must lie inside the text on entry; it moves only on success, so after an empty result
    // the caller has to step over the byte itself.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t extra = 0;
    char32_t cp = 0;
    // The smallest code point that needs this sequence length. Bytes C0 AF decode to 0x2F, which
    // is below 0x80, and are refused as overlong.
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
        // A continuation byte without a lead (0x80 to 0xBF) and anything from 0xF8 up end here.
        return std::nullopt;
    }
    // pos + extra is the index of the last byte of the sequence, so equality with the size already
    // means that it is cut short.
    if (pos + extra >= text.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i <= extra; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return std::nullopt;
    }
    pos += extra + 1;
    return cp;
}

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
        {0x0000, 0x001F},   {0x007F, 0x00A0},   {0x00AD, 0x00AD},   {0x0600, 0x0605},
        {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
        {0x08E2, 0x08E2},   {0x1680, 0x1680},   {0x180E, 0x180E},   {0x2000, 0x200F},
        {0x2028, 0x202F},   {0x205F, 0x2064},   {0x2066, 0x206F},   {0x3000, 0x3000},
        {0xD800, 0xF8FF},   {0xFDD0, 0xFDEF},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
        {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
        {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xF0000, 0xFFFFD},
        {0x100000, 0x10FFFD},
    };
    // The mask ignores the plane and the lowest bit, so 0xFFFE and 0x1FFFF both match. That is why
    // the last two ranges of the table can stop at FFFD.
    if ((cp & 0xFFFE) == 0xFFFE) {
        return false;  // the two non-characters at the end of every plane
    }
    return std::none_of(std::begin(non_printable), std::end(non_printable),
                        [cp](const Range& r) { return cp >= r.first && cp <= r.last; });
}

// Writes exactly `digits` hex digits, highest first and zero-padded: value 7 with two digits gives
// \x07. Higher bits are dropped, so the caller must choose a width that holds the value.
void append_escape(std::string& out, char prefix, char32_t value, int digits)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '\\';
    out += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += hex[(value >> shift) & 0xF];
    }
}

// The text quoted the way a Python repr quotes a string, so that stray
// whitespace and control characters are visible in the message. A byte that
// is not valid UTF-8 is shown as \xNN.
std::string quoted(std::string_view text)
{
    const bool has_single = text.find('\'') != std::string_view::npos;
    const bool has_double = text.find('"') != std::string_view::npos;
    // Double quotes are used only when they save escaping: it's becomes "it's", while a text with
    // both kinds is put in single quotes and its single quotes are escaped below.
    const char quote = has_single && !has_double ? '"' : '\'';
    std::string out(1, quote);
    // The loop has no step of its own: decode_utf8 advances `pos` past a good sequence, and the
    // first branch advances it by one past a bad byte.
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t begin = pos;
        const std::optional<char32_t> cp = decode_utf8(text, pos);
        if (!cp) {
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
            // Copies the original bytes of the sequence, so nothing has to be encoded again.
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

// --- Timecode text ---------------------------------------------------------

bool is_space(char c)
{
    // A fixed ASCII set, independent of the locale and valid for negative char values, unlike
    // std::isspace.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal integer: surrounding whitespace, an optional sign, ASCII digits.
std::int64_t parse_field(std::string_view field, std::string_view tc)
{
    const auto bad = [&](const std::string& why) {
        return InvalidValueError("Invalid timecode: " + quoted(tc) + " (the field " +
                                 quoted(field) + " " + why + ").");
    };
    std::size_t first = 0;
    std::size_t last = field.size();
    while (first < last && is_space(field[first])) ++first;
    while (last > first && is_space(field[last - 1])) --last;
    // from_chars reads a minus sign but no plus sign.
    const bool plus = first < last && field[first] == '+';
    // `plus` counts as 0 or 1 here. For " +5 " the trimmed range is 1 to 3, and the number is the
    // one character at index 2.
    const std::string_view number = field.substr(first + plus, last - first - plus);
    // A minus is looked for only when no plus was taken, so "+-5" keeps its minus among the digits
    // and is refused.
    const bool minus = !plus && !number.empty() && number[0] == '-';
    const std::string_view digits = number.substr(minus ? 1 : 0);
    // This test must come before from_chars, which stops quietly at the first other character and
    // would read "12x" as 12. It also catches empty fields, and leaves overflow as the one failure
    // still possible.
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        throw bad("is not a whole number");
    }
    std::int64_t value = 0;
    // Parses with the minus sign included, so that the lowest 64-bit value is accepted too.
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc{}) {
        throw bad("is too large");
    }
    return value;
}

std::string two_digits(std::int64_t value)
{
    // Pads but never cuts: 7 gives "07", 100 stays "100" and -1 stays "-1".
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

}  // namespace

config::Rational _fps_frac(std::string_view fps_string)
{
    return lookup(config::FPS_RATES, fps_string);
}

// The drop-frame flag has no effect here, because it changes the label of a frame and not its
// place in time.
std::int64_t frames_to_samples(FrameCount frame_count, std::string_view fps_string,
                               bool /*drop_frame*/)
{
    const config::Rational rate = _fps_frac(fps_string);
    if (frame_count.den == 0) {
        throw InvalidValueError("A frame count cannot have a denominator of zero.");
    }
    // Samples are frames divided by the rate, times the sample rate. One frame at 30000/1001 and
    // 48 kHz is 48048000/30000 = 1601.6, which rounds to 1602. Widening the first factor makes the
    // whole product 128-bit.
    const Int128 num = Int128{frame_count.num} * config::SAMPLE_RATE * rate.den;
    const Int128 den = Int128{frame_count.den} * rate.num;
    return checked(wide::div_round_half_even(num, den), "The sample position");
}

std::int64_t samples_to_frames(std::int64_t sample_count, std::string_view fps_string,
                               bool /*drop_frame*/)
{
    const config::Rational rate = _fps_frac(fps_string);
    // Gives the nearest frame, not the one that contains the sample: at 30000/1001 and 48 kHz,
    // sample 1000 is 0.62 of a frame and yields frame 1.
    const Int128 num = Int128{sample_count} * rate.num;
    const Int128 den = Int128{rate.den} * config::SAMPLE_RATE;
    return checked(wide::div_round_half_even(num, den), "The frame count");
}

// Colon and semicolon are equivalent as separators; only the `drop_frame` argument decides how the
// label is counted. Fields are summed by weight without a range limit, so 75 seconds count as a
// minute and 15 seconds in non-drop counting.
std::int64_t tc_to_frame_index(std::string_view tc, std::string_view fps_string, bool drop_frame)
{
    std::vector<std::string_view> fields;
    std::size_t begin = 0;
    // Runs one step past the end to close the last field. Empty fields are kept: "1::2:3" has four
    // fields, and parse_field then refuses the empty one.
    for (std::size_t i = 0; i <= tc.size(); ++i) {
        if (i == tc.size() || tc[i] == ':' || tc[i] == ';') {
            fields.push_back(tc.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    if (fields.size() != 4) {
        throw InvalidValueError("Invalid timecode: " + quoted(tc));
    }
    // Held in 128 bits so that a huge hour field reaches checked() instead of overflowing in the
    // products below.
    std::array<Int128, 4> hmsf{};
    for (std::size_t i = 0; i < 4; ++i) {
        hmsf[i] = parse_field(fields[i], tc);
    }
    const auto [h, m, s, f] = hmsf;
    const std::int64_t n = nominal_rate(fps_string);
    Int128 index = (h * 3600 + m * 60 + s) * n + f;
    if (drop_frame) {
        // Takes off two numbers for each minute begun, except every tenth. At a nominal 30,
        // 00:01:00;02 is 1802 - 2 = 1800, right after 00:00:59;29 at 1799, and 00:10:00;00 is
        // 18000 - 2 * 9 = 17982.
        const Int128 minutes = h * 60 + m;
        index -= _DROPPED_PER_MINUTE * (minutes - floor_div<Int128>(minutes, 10));
    }
    return checked(index, "The timecode");
}

std::string frame_index_to_tc(std::int64_t frame_index, std::string_view fps_string,
                              bool drop_frame)
{
    const std::int64_t n = nominal_rate(fps_string);
    const std::int64_t i = frame_index;
    std::int64_t hours = 0, minutes = 0, seconds = 0, frames = 0;
    if (!drop_frame) {
        // Floor division keeps frames, seconds and minutes in range for a negative index and
        // leaves the sign to the hours: -1 at 30 gives -1:59:59:29, which tc_to_frame_index reads
        // back as -1. Hours do not wrap at 24.
        frames = floor_mod(i, n);
        std::int64_t q = floor_div(i, n);
        seconds = floor_mod<std::int64_t>(q, 60);
        q = floor_div<std::int64_t>(q, 60);
        minutes = floor_mod<std::int64_t>(q, 60);
        hours = floor_div<std::int64_t>(q, 60);
    } else {
        // At a nominal 30, a full minute M has 1800 frames, ten minutes T have 17982 and an hour H
        // has 107892.
        const std::int64_t D = _DROPPED_PER_MINUTE;
        const std::int64_t M = n * 60;          // frames in a full minute
        const std::int64_t T = n * 600 - 9 * D;  // frames in ten minutes
        const std::int64_t H = 6 * T;            // frames in an hour
        hours = floor_div(i, H);
        std::int64_t r = floor_mod(i, H);
        // floor_mod has left `r` at zero or above, so plain division is enough from here on, and
        // `tens` lies between 0 and 5.
        const std::int64_t tens = r / T;
        r %= T;
        std::int64_t minute_offset = 0;
        // The first minute of each ten keeps all its numbers, so it is M frames long, while the
        // nine after it are M - D long and need separate division.
        if (r < M) {
            seconds = r / n;
            frames = r % n;
        } else {
            r -= M;
            minute_offset = r / (M - D) + 1;
            r %= M - D;
            // Adding D steps over the skipped numbers. Index 1800 at 30 leaves r = 0 in minute 1,
            // and so becomes 00:01:00;02.
            seconds = (r + D) / n;
            frames = (r + D) % n;
        }
        minutes = tens * 10 + minute_offset;
    }
    return two_digits(hours) + ":" + two_digits(minutes) + ":" + two_digits(seconds) +
           (drop_frame ? ";" : ":") + two_digits(frames);
}

std::int64_t tc_to_samples(std::string_view tc, std::string_view fps_string, bool drop_frame)
{
    // The index becomes a FrameCount with denominator 1, so the result is the rounded position of
    // a whole frame.
    return frames_to_samples(tc_to_frame_index(tc, fps_string, drop_frame), fps_string,
                             drop_frame);
}

std::string samples_to_tc(std::int64_t samples, std::string_view fps_string, bool drop_frame)
{
    // The position is rounded to a frame first, so converting the text back gives that frame's
    // position, not necessarily the original sample.
    return frame_index_to_tc(samples_to_frames(samples, fps_string, drop_frame), fps_string,
                             drop_frame);
}

}  // namespace raze::pipeline
