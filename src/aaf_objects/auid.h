#pragma once

#include <array>
#include <cstdint>
#include <string>

// AUIDs and MobIDs as AAF stores them.
namespace raze::aaf_objects {

// An AAF AUID (a GUID or a swapped SMPTE UL), its 16 bytes in stored order:
// Data1, Data2 and Data3 little-endian, then Data4 as is (AAF object
// model v1.1, "AUID"). Object storages use the same bytes as their CLSID.
using Auid = std::array<std::uint8_t, 16>;

// Builds an AUID from its text form 01030202-0200-0000-060e-2b3404010101.
constexpr Auid make_auid(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3,
                         std::array<std::uint8_t, 8> data4)
{
    return {static_cast<std::uint8_t>(data1),
            static_cast<std::uint8_t>(data1 >> 8),
            static_cast<std::uint8_t>(data1 >> 16),
            static_cast<std::uint8_t>(data1 >> 24),
            static_cast<std::uint8_t>(data2),
            static_cast<std::uint8_t>(data2 >> 8),
            static_cast<std::uint8_t>(data3),
            static_cast<std::uint8_t>(data3 >> 8),
            data4[0],
            data4[1],
            data4[2],
            data4[3],
            data4[4],
            data4[5],
            data4[6],
            data4[7]};
}

// Builds an AUID from its text form at compile time:
// auid("0d010101-0101-2f00-060e-2b3402060101"); a malformed text does not compile.
consteval Auid auid(const char (&text)[37])
{
    auto nibble = [](char c) -> unsigned {
        if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
        if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
        throw "not a hex digit";
    };
    std::array<std::uint8_t, 16> value{};  // in text order
    int at = 0;
    for (int i = 0; i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') throw "not an AUID";
            continue;
        }
        value[static_cast<std::size_t>(at / 2)] = static_cast<std::uint8_t>(
            value[static_cast<std::size_t>(at / 2)] * 16 + nibble(text[i]));
        ++at;
    }
    return make_auid(
        static_cast<std::uint32_t>(value[0]) << 24 | static_cast<std::uint32_t>(value[1]) << 16 |
            static_cast<std::uint32_t>(value[2]) << 8 | value[3],
        static_cast<std::uint16_t>(value[4] << 8 | value[5]),
        static_cast<std::uint16_t>(value[6] << 8 | value[7]),
        {value[8], value[9], value[10], value[11], value[12], value[13], value[14], value[15]});
}

// A MobID: a 32-byte SMPTE ST 330 basic UMID.
using MobId = std::array<std::uint8_t, 32>;

// Fresh MobIDs for the mobs of one file, in the form the AAF SDK writes: the
// UMID label for "material type not identified, number created by another
// method", length 0x13, instance number 0, then a material number of eight
// bytes followed by the SDK's eight fixed bytes 06 0e 2b 34 7f 7f 2a 80. The
// eight bytes are a random start (mixed with the clock) counted up by one per
// mob, big-endian, so MobIDs are unique between files and ascend in creation
// order within one: readers that list a set's mobs by key list them in the
// order they were made.
class MobIdSource {
public:
    MobIdSource();
    MobId next();

private:
    std::uint64_t next_number_;
};

// The text of stored bytes, two lower-case hex digits per byte.
std::string to_hex(const std::uint8_t* data, std::size_t size);
template <std::size_t N> std::string to_hex(const std::array<std::uint8_t, N>& bytes)
{
    return to_hex(bytes.data(), N);
}

// The registry form of an AUID, 0D010101-0101-2F00-060E-2B3402060101.
std::string auid_text(const Auid& auid);

}  // namespace raze::aaf_objects
