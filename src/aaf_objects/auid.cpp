/*
 * Makes 32-byte mob identifiers and turns identifier bytes into text. A source picks a random
 * starting number once, and each later call puts the next number between fixed bytes, so IDs from
 * one source differ only in those eight bytes.
 */
#include "aaf_objects/auid.h"

#include <chrono>
#include <cstdio>
#include <random>

namespace raze::aaf_objects {

MobIdSource::MobIdSource()
{
    std::random_device device;
    // The clock is added so that starts still differ where random_device yields a repeatable
    // sequence.
    next_number_ =
        ((static_cast<std::uint64_t>(device()) << 32) ^ device()) +
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    // Leave room to count up without wrapping around.
    next_number_ &= ~std::uint64_t{0} >> 1;
}

MobId MobIdSource::next()
{
    static constexpr std::array<std::uint8_t, 12> umid_label{0x06, 0x0a, 0x2b, 0x34, 0x01, 0x01,
                                                             0x01, 0x01, 0x01, 0x01, 0x0f, 0x00};
    static constexpr std::array<std::uint8_t, 8> sdk_tail{0x06, 0x0e, 0x2b, 0x34,
                                                          0x7f, 0x7f, 0x2a, 0x80};
    const std::uint64_t number = next_number_++;
    MobId id{};
    std::size_t at = 0;
    for (auto byte : umid_label) id[at++] = byte;
    // 0x13 is 19: three instance bytes, eight number bytes and the eight of sdk_tail.
    id[at++] = 0x13;  // length of the rest of the basic UMID
    id[at++] = 0;     // instance number, three bytes
    id[at++] = 0;
    id[at++] = 0;
    // Most significant byte first, so successive IDs differ mainly in the last of these eight
    // bytes.
    for (int i = 7; i >= 0; --i) id[at++] = static_cast<std::uint8_t>(number >> (8 * i));
    for (auto byte : sdk_tail) id[at++] = byte;
    return id;
}

std::string to_hex(const std::uint8_t* data, std::size_t size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * size);
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 0xf];
    }
    return text;
}

std::string auid_text(const Auid& a)
{
    char text[40];
    // The first three groups are stored little-endian, hence the reversed indices: leading bytes
    // 01 02 03 04 print as 04030201. The 36 characters and terminator fit the 40-byte buffer.
    std::snprintf(text, sizeof text,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", a[3],
                  a[2], a[1], a[0], a[5], a[4], a[7], a[6], a[8], a[9], a[10], a[11], a[12], a[13],
                  a[14], a[15]);
    return text;
}

}  // namespace raze::aaf_objects
