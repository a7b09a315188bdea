/*
 * Converts C++ values into the bytes stored for AAF data types. The integer functions go through
 * one helper that writes the lowest byte first whatever the host's byte order, and the compound
 * types join such pieces without padding. Ids are the exception, as their bytes are copied in
 * array order. Text is decoded from UTF-8 and written as UTF-16, and malformed input throws before
 * any result is returned.
 */
#include "aaf_objects/values.h"

#include <optional>

#include "base/text.h"
#include "errors/errors.h"

namespace raze::aaf_objects {

namespace {

std::string little_endian(std::uint64_t value, int size)
{
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // Byte i takes bits 8*i to 8*i+7, so 0x3b06 in two bytes becomes 06 3b. Bits above the given
    // size are dropped.
    for (int i = 0; i < size; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// Appends one UTF-8 text as UTF-16LE code units; InvalidValueError for text
// that is not well-formed UTF-8, which would otherwise become invalid UTF-16.
void append_utf16(std::string& out, std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size();) {
        // The loop has no step of its own and relies on decode_utf8 to move i past the character.
        const std::optional<char32_t> decoded = base::decode_utf8(utf8, i);
        if (!decoded) {
            throw InvalidValueError("A name for the AAF file is not valid UTF-8 text.");
        }
        std::uint32_t code = *decoded;
        if (code >= 0x10000) {
            // Characters beyond 16 bits become a surrogate pair: U+1F3B5 leaves 0xf3b5, whose
            // upper bits give 0xd83c and lower ten bits 0xdfb5.
            code -= 0x10000;
            out += little_endian(0xd800 + (code >> 10), 2);
            out += little_endian(0xdc00 + (code & 0x3ff), 2);
        } else {
            out += little_endian(code, 2);
        }
    }
    // Written even for empty text, so each string in an array keeps its own end mark.
    out += little_endian(0, 2);
}

}  // namespace

std::string uint8_value(std::uint8_t value)
{
    return little_endian(value, 1);
}
std::string uint16_value(std::uint16_t value)
{
    return little_endian(value, 2);
}
std::string uint32_value(std::uint32_t value)
{
    return little_endian(value, 4);
}
std::string int64_value(std::int64_t value)
{
    // The cast keeps the two's complement bits, so -1 is stored as eight 0xff bytes.
    return little_endian(static_cast<std::uint64_t>(value), 8);
}
std::string bool_value(bool value)
{
    return uint8_value(value ? 1 : 0);
}

std::string rational_value(std::int32_t numerator, std::int32_t denominator)
{
    return little_endian(static_cast<std::uint32_t>(numerator), 4) +
           little_endian(static_cast<std::uint32_t>(denominator), 4);
}

std::string string_value(std::string_view utf8)
{
    std::string out;
    append_utf16(out, utf8);
    return out;
}

std::string string_array_value(const std::vector<std::string_view>& utf8)
{
    std::string out;
    for (auto text : utf8) append_utf16(out, text);
    return out;
}

std::string auid_value(const Auid& auid)
{
    return std::string(auid.begin(), auid.end());
}

std::string auid_array_value(const std::vector<Auid>& auids)
{
    std::string out;
    for (const auto& auid : auids) out += auid_value(auid);
    return out;
}

std::string mob_id_value(const MobId& id)
{
    return std::string(id.begin(), id.end());
}

std::string timestamp_value(const std::tm& utc)
{
    // std::tm counts years from 1900 and months from 0, so tm_year 100 and tm_mon 0 are stored as
    // 2000 and 1. It has no hundredths, hence the final 0.
    return little_endian(static_cast<std::uint64_t>(utc.tm_year + 1900), 2) +
           uint8_value(static_cast<std::uint8_t>(utc.tm_mon + 1)) +
           uint8_value(static_cast<std::uint8_t>(utc.tm_mday)) +
           uint8_value(static_cast<std::uint8_t>(utc.tm_hour)) +
           uint8_value(static_cast<std::uint8_t>(utc.tm_min)) +
           uint8_value(static_cast<std::uint8_t>(utc.tm_sec)) + uint8_value(0);
}

std::string version_value(std::uint8_t major, std::uint8_t minor)
{
    return uint8_value(major) + uint8_value(minor);
}

std::string product_version_value(std::uint16_t major, std::uint16_t minor, std::uint16_t tertiary,
                                  std::uint16_t patch_level, std::uint8_t release_type)
{
    return uint16_value(major) + uint16_value(minor) + uint16_value(tertiary) +
           uint16_value(patch_level) + uint8_value(release_type);
}

}  // namespace raze::aaf_objects
