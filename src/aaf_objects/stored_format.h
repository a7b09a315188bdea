#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "aaf_objects/object.h"

// Byte encodings of the AAF low-level container format: the
// "properties" stream of an object, the index streams of vectors and sets,
// weak references and the "referenced properties" table.
namespace raze::aaf_objects {

// Stored forms (AAF low-level container format, "Stored form").
inline constexpr std::uint16_t SF_DATA = 0x82;
inline constexpr std::uint16_t SF_DATA_STREAM = 0x42;
inline constexpr std::uint16_t SF_STRONG_OBJECT_REFERENCE = 0x22;
inline constexpr std::uint16_t SF_STRONG_OBJECT_REFERENCE_VECTOR = 0x32;
inline constexpr std::uint16_t SF_STRONG_OBJECT_REFERENCE_SET = 0x3a;
inline constexpr std::uint16_t SF_WEAK_OBJECT_REFERENCE = 0x02;
inline constexpr std::uint16_t SF_WEAK_OBJECT_REFERENCE_VECTOR = 0x12;

// Little-endian byte order mark of properties streams and of the table.
inline constexpr std::uint8_t BYTE_ORDER_LITTLE = 0x4c;
inline constexpr std::uint8_t PROPERTIES_VERSION = 0x20;
// Byte-order byte before a data stream's name: "unspecified".
inline constexpr std::uint8_t STREAM_BYTE_ORDER_UNSPECIFIED = 0x55;
// A free-list end marker of vector and set indexes.
inline constexpr std::uint32_t NO_FREE_KEY = 0xffffffff;

std::uint16_t stored_form(const Value& value);

// The name of the storage or stream that holds a property: "Slots-4403".
// Elements of a collection append "{key}" to it, so a collection's name is
// kept to 21 characters and a single one's to 31 (MS-CFB names hold 31 UTF-16
// code units); a longer property name keeps its head and tail around a '-',
// as the AAF SDK does: "IdentificationList" becomes "Identifi-ionList-3b06".
std::string property_storage_name(const PropertyId& id, bool collection);
// "Slots-4403{1a}": the storage of the element with local key 0x1a.
std::string element_storage_name(const std::string& collection_name, std::uint32_t local_key);

// The weak-reference targets of a file in order of first use; its encoding
// is the root's "referenced properties" stream.
class ReferencedProperties {
public:
    std::uint16_t tag(const WeakTarget& target);
    std::string encode() const;
    const std::vector<WeakTarget>& targets() const { return targets_; }

private:
    std::vector<WeakTarget> targets_;
};

struct PropertyEntry {
    std::uint16_t pid = 0;
    std::uint16_t stored_form = 0;
    std::string value;
};
// A "properties" stream: byte order, version, count, then each entry's pid,
// stored form and value size, then the values in the same order.
std::string properties_stream(const std::vector<PropertyEntry>& entries);

// The value stored for a weak reference: tag, key pid, key size, key.
std::string weak_reference_value(std::uint16_t tag, std::uint16_t key_pid, std::string_view key);

// "<name> index" of a strong-reference vector whose elements have local keys
// 0 .. count-1.
std::string vector_index(std::uint32_t count);
// "<name> index" of a strong-reference set: elements with local keys 0 ..
// n-1 carrying `keys` (all of one size), listed in ascending key order.
std::string set_index(std::uint16_t key_pid, const std::vector<std::string>& keys);
// "<name> index" of a weak-reference vector.
std::string weak_vector_index(std::uint16_t tag, std::uint16_t key_pid,
                              const std::vector<std::string>& keys);

}  // namespace raze::aaf_objects
