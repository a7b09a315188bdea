/*
 * Keeps an object's properties as a flat list searched by pid, which preserves the order of first
 * setting, and builds sets whose elements are told apart by the bytes of their key property.
 */
#include "aaf_objects/object.h"

#include <algorithm>
#include <stdexcept>

namespace raze::aaf_objects {

void Object::set(PropertyId id, Value value)
{
    if (auto* existing = find(id.pid)) {
        existing->value = std::move(value);
        return;
    }
    // Growing the vector can move its elements, so pointers from find and references from get do
    // not survive adding a property.
    properties.push_back(Property{id, std::move(value)});
}

Property* Object::find(std::uint16_t pid)
{
    for (auto& property : properties) {
        if (property.id.pid == pid) return &property;
    }
    return nullptr;
}

const Property* Object::find(std::uint16_t pid) const
{
    return const_cast<Object*>(this)->find(pid);
}

Property& Object::must_find(std::uint16_t pid)
{
    if (auto* property = find(pid)) return *property;
    // The pid appears in decimal: 0x3b06 reads as 15110.
    throw std::logic_error(class_name + " has no property " + std::to_string(pid));
}

ObjectPtr make_object(const Auid& class_id, std::string class_name)
{
    auto object = std::make_unique<Object>();
    object->class_id = class_id;
    object->class_name = std::move(class_name);
    return object;
}

void add_unless_present(StrongRefSet& set, ObjectPtr element)
{
    const auto& key = element->get<Data>(set.key_pid).bytes;
    const bool present =
        std::any_of(set.objects.begin(), set.objects.end(), [&](const auto& known) {
            return known->template get<Data>(set.key_pid).bytes == key;
        });
    // The first element with a key wins; a later duplicate is destroyed on return.
    if (!present) set.objects.push_back(std::move(element));
}

}  // namespace raze::aaf_objects
