#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "aaf_objects/auid.h"

// The in-memory tree of AAF stored objects: each object has a class and an
// ordered list of properties, each property one of the stored forms of the
// AAF low-level container format.
namespace raze::aaf_objects {

// A property as the metadictionary defines it: its local identification
// (pid) and its name. The name also names the storages and streams that hold
// the property's value.
struct PropertyId {
    std::uint16_t pid = 0;
    std::string_view name;
};

struct Object;
using ObjectPtr = std::unique_ptr<Object>;

// The collection that weak references of one kind point into, as the pids
// from the root object down to it (an entry of the "referenced properties"
// table), and the pid of the property that keys its elements.
struct WeakTarget {
    std::vector<std::uint16_t> path;
    std::uint16_t key_pid = 0;
    friend bool operator==(const WeakTarget&, const WeakTarget&) = default;
};

// Hands a stream's bytes, piece by piece, to `emit`.
using StreamSource = std::function<void(const std::function<void(std::string_view)>& emit)>;

// SF_DATA: the value's bytes as stored.
struct Data {
    std::string bytes;
};
// SF_STRONG_OBJECT_REFERENCE.
struct StrongRef {
    ObjectPtr object;
};
// SF_STRONG_OBJECT_REFERENCE_VECTOR: elements keep their order.
struct StrongRefVector {
    std::vector<ObjectPtr> objects;
};
// SF_STRONG_OBJECT_REFERENCE_SET: each element is identified by the value of
// its property `key_pid`, which it must carry as Data.
struct StrongRefSet {
    std::uint16_t key_pid = 0;
    std::vector<ObjectPtr> objects;
};
// SF_WEAK_OBJECT_REFERENCE: the key of the element referred to.
struct WeakRef {
    WeakTarget target;
    std::string key;
};
// SF_WEAK_OBJECT_REFERENCE_VECTOR.
struct WeakRefVector {
    WeakTarget target;
    std::vector<std::string> keys;
};
// Bytes of a file from `offset` on, which the container copies file to file.
struct FilePart {
    std::filesystem::path path;
    std::uint64_t offset = 0;
};
// SF_DATA_STREAM: `size` bytes that `source` produces, or that are copied
// from a file, when the file is written, so that large essence never sits in
// memory.
struct Stream {
    std::uint64_t size = 0;
    std::variant<StreamSource, FilePart> source;
};

using Value =
    std::variant<Data, StrongRef, StrongRefVector, StrongRefSet, WeakRef, WeakRefVector, Stream>;

struct Property {
    PropertyId id;
    Value value;
};

struct Object {
    Auid class_id{};
    std::string class_name;
    std::vector<Property> properties;

    // Sets a property, replacing one with the same pid in its place.
    void set(PropertyId id, Value value);
    Property* find(std::uint16_t pid);
    const Property* find(std::uint16_t pid) const;
    // The value of a property that must be present in the given form; throws
    // std::logic_error otherwise.
    template <typename T> T& get(std::uint16_t pid) { return std::get<T>(must_find(pid).value); }
    template <typename T> const T& get(std::uint16_t pid) const
    {
        return std::get<T>(const_cast<Object*>(this)->must_find(pid).value);
    }

private:
    Property& must_find(std::uint16_t pid);
};

ObjectPtr make_object(const Auid& class_id, std::string class_name);

}  // namespace raze::aaf_objects
