#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "aaf_objects/object.h"

// The MetaDictionary: the definitions of the classes, properties and types
// that a file uses, in the stored form of the AAF meta model (AAF object
// model v1.1, "Meta Classes"). The tables are those that the AAF SDK
// writes for the same classes (meta_dictionary_table.cpp, generated).
namespace raze::aaf_objects {

struct PropertyDefinition {
    const char* name = "";
    Auid id{};
    std::uint16_t pid = 0;
    Auid type{};
    bool optional = false;
    bool unique_identifier = false;
};

struct ClassDefinition {
    const char* name = "";
    Auid id{};
    Auid parent{};
    bool concrete = false;
    std::vector<PropertyDefinition> properties;
};

// One class of TypeDefinition each; only the fields of the kind are used.
enum class TypeKind {
    Integer,
    StrongReference,
    WeakReference,
    Enumeration,
    FixedArray,
    VariableArray,
    Set,
    String,
    Stream,
    Record,
    Rename,
    ExtendibleEnumeration,
    Indirect,
    Opaque,
    Character,
};

struct TypeDefinition {
    TypeKind kind = TypeKind::Integer;
    const char* name = "";
    Auid id{};
    const char* description = nullptr;
    // Integer.
    int size = 0;
    bool is_signed = false;
    // The referenced class (strong and weak references), or the element,
    // renamed or string element type.
    Auid referenced{};
    // WeakReference: the property path from the root to the target set.
    std::vector<Auid> target_set{};
    std::vector<std::pair<const char*, std::int64_t>> enum_elements{};
    std::vector<std::pair<const char*, Auid>> ext_elements{};
    // FixedArray.
    std::uint32_t count = 0;
    // Record: member names and types.
    std::vector<std::pair<const char*, Auid>> members{};
};

const std::vector<ClassDefinition>& class_definitions();
const std::vector<TypeDefinition>& type_definitions();

// Where weak references to class and type definitions point: the
// MetaDictionary's ClassDefinitions (root pid 1, pid 3) and TypeDefinitions
// (pid 4), keyed by MetaDefinition::Identification (pid 5).
WeakTarget class_definition_target();
WeakTarget type_definition_target();

// The MetaDictionary object with every class and type definition.
ObjectPtr make_meta_dictionary();

}  // namespace raze::aaf_objects
