/*
 * Turns property values and reference tables into the byte strings that the container stores. Weak
 * references come in two steps: tag gives each distinct target a number, which then goes into the
 * reference's own bytes, and encode writes the table that explains those numbers. Strong
 * collections get an index whose local keys also appear in the element storage names, so index and
 * names must be built from the same element order. Counts and sizes are written ahead of the data
 * they describe, since the data carries no separators.
 */
#include "aaf_objects/stored_format.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <stdexcept>

#include "aaf_objects/values.h"
#include "errors/errors.h"

namespace raze::aaf_objects {

namespace {

// There is one overload for each alternative of Value, so adding an alternative without a stored
// form fails to compile in std::visit.
struct StoredFormOf {
    std::uint16_t operator()(const Data&) const { return SF_DATA; }
    std::uint16_t operator()(const StrongRef&) const { return SF_STRONG_OBJECT_REFERENCE; }
    std::uint16_t operator()(const StrongRefVector&) const
    {
        return SF_STRONG_OBJECT_REFERENCE_VECTOR;
    }
    std::uint16_t operator()(const StrongRefSet&) const { return SF_STRONG_OBJECT_REFERENCE_SET; }
    std::uint16_t operator()(const WeakRef&) const { return SF_WEAK_OBJECT_REFERENCE; }
    std::uint16_t operator()(const WeakRefVector&) const { return SF_WEAK_OBJECT_REFERENCE_VECTOR; }
    std::uint16_t operator()(const Stream&) const { return SF_DATA_STREAM; }
};

std::string hex_number(std::uint32_t value)
{
    // Eight hex digits and the terminating null need 9 characters, so any 32-bit value fits.
    char text[12];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

}  // namespace

std::uint16_t stored_form(const Value& value)
{
    return std::visit(StoredFormOf{}, value);
}

std::string property_storage_name(const PropertyId& id, bool collection)
{
    // An element adds at most "{", eight hex digits and "}", which is 10 characters, and 21 + 10 =
    // 31.
    const std::size_t limit = collection ? 21 : 31;
    const std::string suffix = "-" + hex_number(id.pid);
    std::string name(id.name);
    const std::size_t room = limit - suffix.size();
    if (name.size() > room) {
        const std::size_t head = room / 2;
        // The 1 is the joining '-'. For "IdentificationList" the suffix "-3b06" leaves a room of
        // 16, so the head is 8, the tail 7, and the whole name 21.
        const std::size_t tail = room - head - 1;
        name = name.substr(0, head) + "-" + name.substr(name.size() - tail);
    }
    return name + suffix;
}

std::string element_storage_name(const std::string& collection_name, std::uint32_t local_key)
{
    return collection_name + "{" + hex_number(local_key) + "}";
}

std::uint16_t ReferencedProperties::tag(const WeakTarget& target)
{
    // A tag is the target's position in the list. Targets are only appended, so tags already
    // written into references stay valid; encode has to run after the last new target, or the
    // table lacks it.
    auto found = std::find(targets_.begin(), targets_.end(), target);
    if (found == targets_.end()) {
        targets_.push_back(target);
        return static_cast<std::uint16_t>(targets_.size() - 1);
    }
    return static_cast<std::uint16_t>(found - targets_.begin());
}

std::string ReferencedProperties::encode() const
{
    // Byte order, path count, total pid count with terminators, then each
    // path's pids ending with a 0 pid.
    std::uint32_t pid_count = 0;
    // The 1 counts the terminating 0 pid: two paths of 3 pids give a total of 8.
    for (const auto& target : targets_)
        pid_count += static_cast<std::uint32_t>(target.path.size() + 1);
    std::string out = uint8_value(BYTE_ORDER_LITTLE) +
                      uint16_value(static_cast<std::uint16_t>(targets_.size())) +
                      uint32_value(pid_count);
    for (const auto& target : targets_) {
        for (auto pid : target.path) out += uint16_value(pid);
        out += uint16_value(0);
    }
    return out;
}

std::string properties_stream(const std::vector<PropertyEntry>& entries)
{
    std::string out = uint8_value(BYTE_ORDER_LITTLE) + uint8_value(PROPERTIES_VERSION) +
                      uint16_value(static_cast<std::uint16_t>(entries.size()));
    for (const auto& entry : entries) {
        // A value of 65535 bytes still fits; one more would wrap to 0 in the size field and shift
        // the values after it.
        if (entry.value.size() > 0xffff) {
            // Entry sizes are 16 bits wide; only texts can grow so long.
            throw InvalidValueError("A text is too long to be stored in an AAF file.");
        }
        out += uint16_value(entry.pid) + uint16_value(entry.stored_form) +
               uint16_value(static_cast<std::uint16_t>(entry.value.size()));
    }
    for (const auto& entry : entries) out += entry.value;
    return out;
}

std::string weak_reference_value(std::uint16_t tag, std::uint16_t key_pid, std::string_view key)
{
    // The size field is one byte, so a key may have at most 255 bytes; an AUID takes 16.
    return uint16_value(tag) + uint16_value(key_pid) +
           uint8_value(static_cast<std::uint8_t>(key.size())) + std::string(key);
}

std::string vector_index(std::uint32_t count)
{
    // Entry count, next free local key, last free local key, local keys.
    std::string out = uint32_value(count) + uint32_value(count) + uint32_value(NO_FREE_KEY);
    for (std::uint32_t key = 0; key < count; ++key) out += uint32_value(key);
    return out;
}

std::string set_index(std::uint16_t key_pid, const std::vector<std::string>& keys)
{
    const auto count = static_cast<std::uint32_t>(keys.size());
    const std::size_t key_size = keys.empty() ? 0 : keys.front().size();
    std::string out = uint32_value(count) + uint32_value(count) + uint32_value(NO_FREE_KEY) +
                      uint16_value(key_pid) + uint8_value(static_cast<std::uint8_t>(key_size));
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    // Sorts positions instead of the keys, because a position is the local key that names the
    // element's storage. Keys "b", "a" are listed as local key 1, then 0. The comparison treats
    // bytes as unsigned.
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return keys[a] < keys[b]; });
    for (auto local : order) {
        // The index states one key size for the whole set, so a key of another length would make
        // the entries after it unreadable.
        if (keys[local].size() != key_size) {
            throw std::logic_error("the keys of an AAF set differ in size");
        }
        // Local key, reference count (1: referenced by the set only), key.
        out += uint32_value(local) + uint32_value(1) + keys[local];
    }
    return out;
}

std::string weak_vector_index(std::uint16_t tag, std::uint16_t key_pid,
                              const std::vector<std::string>& keys)
{
    // Keys are packed without separators and must share the size of the first; an empty vector
    // writes size 0.
    const std::size_t key_size = keys.empty() ? 0 : keys.front().size();
    std::string out = uint32_value(static_cast<std::uint32_t>(keys.size())) + uint16_value(tag) +
                      uint16_value(key_pid) + uint8_value(static_cast<std::uint8_t>(key_size));
    for (const auto& key : keys) out += key;
    return out;
}

}  // namespace raze::aaf_objects
