#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "aaf_objects/auid.h"

// Stored bytes of the AAF data types, little-endian as the header's ByteOrder
// 0x4949 declares (AAF object model v1.1, "Types").
namespace raze::aaf_objects {

std::string uint8_value(std::uint8_t value);
std::string uint16_value(std::uint16_t value);
std::string uint32_value(std::uint32_t value);
std::string int64_value(std::int64_t value);
std::string bool_value(bool value);
// Rational: Int32 numerator, Int32 denominator.
std::string rational_value(std::int32_t numerator, std::int32_t denominator);
// String: UTF-16LE code units with a terminating null; the text is UTF-8.
std::string string_value(std::string_view utf8);
// StringArray: each string with its null, one after another.
std::string string_array_value(const std::vector<std::string_view>& utf8);
std::string auid_value(const Auid& auid);
std::string auid_array_value(const std::vector<Auid>& auids);
std::string mob_id_value(const MobId& id);
// TimeStamp: Int16 year, UInt8 month, day, hour, minute, second and
// hundredths of a second.
std::string timestamp_value(const std::tm& utc);
// VersionType: Int8 major, Int8 minor.
std::string version_value(std::uint8_t major, std::uint8_t minor);
// ProductVersion: UInt16 major, minor, tertiary, patchLevel, then the
// ProductReleaseType as a UInt8.
std::string product_version_value(std::uint16_t major, std::uint16_t minor, std::uint16_t tertiary,
                                  std::uint16_t patch_level, std::uint8_t release_type);

}  // namespace raze::aaf_objects
