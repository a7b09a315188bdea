#include "aaf_objects/object.h"

#include <stdexcept>

namespace raze::aaf_objects {

void Object::set(PropertyId id, Value value)
{
    if (auto* existing = find(id.pid)) {
        existing->value = std::move(value);
        return;
    }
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
    throw std::logic_error(class_name + " has no property " + std::to_string(pid));
}

ObjectPtr make_object(const Auid& class_id, std::string class_name)
{
    auto object = std::make_unique<Object>();
    object->class_id = class_id;
    object->class_name = std::move(class_name);
    return object;
}

}  // namespace raze::aaf_objects
