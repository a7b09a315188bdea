/*
 * Prints an object tree as indented text by mutual recursion: dump_object writes an object's
 * heading line and passes its properties to dump_property, which writes the value and goes back to
 * dump_object for objects the property holds. Both append to one string handed down by reference,
 * and the depth argument sets the indent at two spaces a level. Properties appear in the order the
 * object holds them, but set elements are sorted by key first.
 */
#include "aaf_objects/dump.h"

#include <algorithm>
#include <cstdio>

namespace raze::aaf_objects {

namespace {

std::string pid_text(std::uint16_t pid)
{
    // Four hex digits and the terminator take five bytes, so every 16-bit pid fits: 5 gives
    // "0005".
    char text[8];
    std::snprintf(text, sizeof text, "%04x", pid);
    return text;
}

std::string bytes_text(const std::string& bytes)
{
    return to_hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string target_text(const WeakTarget& target)
{
    // The path {0x0001, 0x0003} with key pid 0x0005 gives "/0001/0003/ key 0005".
    std::string text = "/";
    for (auto pid : target.path) text += pid_text(pid) + "/";
    return text + " key " + pid_text(target.key_pid);
}

void dump_object(std::string& out, const Object& object, int depth);

void dump_property(std::string& out, const Property& property, int depth)
{
    const std::string indent(static_cast<std::size_t>(2 * depth), ' ');
    out += indent + pid_text(property.id.pid) + " " + std::string(property.id.name);
    const Value& value = property.value;
    if (const auto* data = std::get_if<Data>(&value)) {
        out += " = " + bytes_text(data->bytes) + "\n";
    } else if (const auto* strong = std::get_if<StrongRef>(&value)) {
        out += " strong\n";
        // An object at depth 0 has its properties at depth 1 and their objects at depth 2, which
        // is four spaces.
        dump_object(out, *strong->object, depth + 1);
    } else if (const auto* vector = std::get_if<StrongRefVector>(&value)) {
        out += " vector [" + std::to_string(vector->objects.size()) + "]\n";
        for (const auto& element : vector->objects) dump_object(out, *element, depth + 1);
    } else if (const auto* set = std::get_if<StrongRefSet>(&value)) {
        out += " set [" + std::to_string(set->objects.size()) + "] key " + pid_text(set->key_pid) +
               "\n";
        // Sorting pointers leaves the const tree and the order of its set untouched.
        std::vector<const Object*> sorted;
        for (const auto& element : set->objects) sorted.push_back(element.get());
        // An element without the key property counts as having an empty key and so comes first; a
        // key held in another form than Data makes std::get throw.
        auto key = [&](const Object* o) {
            const auto* p = o->find(set->key_pid);
            return p ? std::get<Data>(p->value).bytes : std::string();
        };
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](auto a, auto b) { return key(a) < key(b); });
        for (const auto* element : sorted) dump_object(out, *element, depth + 1);
    } else if (const auto* weak = std::get_if<WeakRef>(&value)) {
        out += " weak " + target_text(weak->target) + " " + bytes_text(weak->key) + "\n";
    } else if (const auto* weak_vector = std::get_if<WeakRefVector>(&value)) {
        out += " weak vector " + target_text(weak_vector->target);
        for (const auto& key : weak_vector->keys) out += " " + bytes_text(key);
        out += "\n";
    } else {
        out += " stream " + std::to_string(std::get<Stream>(value).size) + " bytes\n";
    }
}

void dump_object(std::string& out, const Object& object, int depth)
{
    out += std::string(static_cast<std::size_t>(2 * depth), ' ') + object.class_name + " " +
           auid_text(object.class_id) + "\n";
    for (const auto& property : object.properties) dump_property(out, property, depth + 1);
}

}  // namespace

std::string dump(const Object& root)
{
    std::string out;
    dump_object(out, root, 0);
    return out;
}

}  // namespace raze::aaf_objects
