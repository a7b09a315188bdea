/*
 * Turns the tables from class_definitions() and type_definitions() into the objects by which a
 * file describes its own classes, properties and types. make_meta_dictionary runs through both
 * tables and has one definition object built per entry. Definitions point at each other by AUID
 * through weak references, not by pointer, so an entry may refer to one that comes later in its
 * table. The two target functions supply the paths for those references and must agree with the
 * sets that make_meta_dictionary fills.
 */
#include "aaf_objects/meta_dictionary.h"

#include <stdexcept>

#include "aaf_objects/values.h"

namespace raze::aaf_objects {

namespace {

// Meta classes and their properties (AAF object model v1.1, "Meta
// Classes"; local identifications as the AAF SDK stores them).
constexpr Auid META_DICTIONARY = auid("0d010101-0225-0000-060e-2b3402060101");
constexpr Auid CLASS_DEFINITION = auid("0d010101-0201-0000-060e-2b3402060101");
constexpr Auid PROPERTY_DEFINITION = auid("0d010101-0202-0000-060e-2b3402060101");

constexpr PropertyId ClassDefinitions{0x0003, "ClassDefinitions"};
constexpr PropertyId TypeDefinitions{0x0004, "TypeDefinitions"};
// Besides being a property of the definitions, this is the key of the class, type and property
// definition sets built below.
constexpr PropertyId Identification{0x0005, "Identification"};
constexpr PropertyId Name{0x0006, "Name"};
constexpr PropertyId Description{0x0007, "Description"};
constexpr PropertyId ParentClass{0x0008, "ParentClass"};
constexpr PropertyId Properties{0x0009, "Properties"};
constexpr PropertyId IsConcrete{0x000a, "IsConcrete"};
constexpr PropertyId Type{0x000b, "Type"};
constexpr PropertyId IsOptional{0x000c, "IsOptional"};
constexpr PropertyId LocalIdentification{0x000d, "LocalIdentification"};
constexpr PropertyId IsUniqueIdentifier{0x000e, "IsUniqueIdentifier"};
constexpr PropertyId Size{0x000f, "Size"};
constexpr PropertyId IsSigned{0x0010, "IsSigned"};
// Some properties share a name but not a pid: ReferencedType is 0x0011 for strong and 0x0012 for
// weak references, and ElementType has five pids, one per kind of type. The pid decides what is
// stored, so pick the constant that belongs to the kind.
constexpr PropertyId StrongReferencedType{0x0011, "ReferencedType"};
constexpr PropertyId WeakReferencedType{0x0012, "ReferencedType"};
constexpr PropertyId TargetSet{0x0013, "TargetSet"};
constexpr PropertyId EnumElementType{0x0014, "ElementType"};
constexpr PropertyId EnumElementNames{0x0015, "ElementNames"};
constexpr PropertyId EnumElementValues{0x0016, "ElementValues"};
constexpr PropertyId FixedArrayElementType{0x0017, "ElementType"};
constexpr PropertyId ElementCount{0x0018, "ElementCount"};
constexpr PropertyId VariableArrayElementType{0x0019, "ElementType"};
constexpr PropertyId SetElementType{0x001a, "ElementType"};
constexpr PropertyId StringElementType{0x001b, "ElementType"};
constexpr PropertyId MemberTypes{0x001c, "MemberTypes"};
constexpr PropertyId MemberNames{0x001d, "MemberNames"};
constexpr PropertyId RenamedType{0x001e, "RenamedType"};
constexpr PropertyId ExtElementNames{0x001f, "ElementNames"};
constexpr PropertyId ExtElementValues{0x0020, "ElementValues"};

// The class of the object that describes a type, not the type itself; the name points to a string
// literal and needs no owner.
struct KindClass {
    Auid id;
    const char* name;
};

// The switch has no default, so a compiler can warn when a new kind lacks its case. A value
// outside the enumeration reaches the throw at the end.
KindClass type_class(TypeKind kind)
{
    switch (kind) {
    case TypeKind::Integer:
        return {auid("0d010101-0204-0000-060e-2b3402060101"), "TypeDefinitionInteger"};
    case TypeKind::StrongReference:
        return {auid("0d010101-0205-0000-060e-2b3402060101"),
                "TypeDefinitionStrongObjectReference"};
    case TypeKind::WeakReference:
        return {auid("0d010101-0206-0000-060e-2b3402060101"), "TypeDefinitionWeakObjectReference"};
    case TypeKind::Enumeration:
        return {auid("0d010101-0207-0000-060e-2b3402060101"), "TypeDefinitionEnumeration"};
    case TypeKind::FixedArray:
        return {auid("0d010101-0208-0000-060e-2b3402060101"), "TypeDefinitionFixedArray"};
    case TypeKind::VariableArray:
        return {auid("0d010101-0209-0000-060e-2b3402060101"), "TypeDefinitionVariableArray"};
    case TypeKind::Set:
        return {auid("0d010101-020a-0000-060e-2b3402060101"), "TypeDefinitionSet"};
    case TypeKind::String:
        return {auid("0d010101-020b-0000-060e-2b3402060101"), "TypeDefinitionString"};
    case TypeKind::Stream:
        return {auid("0d010101-020c-0000-060e-2b3402060101"), "TypeDefinitionStream"};
    case TypeKind::Record:
        return {auid("0d010101-020d-0000-060e-2b3402060101"), "TypeDefinitionRecord"};
    case TypeKind::Rename:
        return {auid("0d010101-020e-0000-060e-2b3402060101"), "TypeDefinitionRename"};
    case TypeKind::ExtendibleEnumeration:
        return {auid("0d010101-0220-0000-060e-2b3402060101"),
                "TypeDefinitionExtendibleEnumeration"};
    case TypeKind::Indirect:
        return {auid("0d010101-0221-0000-060e-2b3402060101"), "TypeDefinitionIndirect"};
    case TypeKind::Opaque:
        return {auid("0d010101-0222-0000-060e-2b3402060101"), "TypeDefinitionOpaque"};
    case TypeKind::Character:
        return {auid("0d010101-0223-0000-060e-2b3402060101"), "TypeDefinitionCharacter"};
    }
    throw std::logic_error("unknown type kind");
}

// Makes a reference from the AUID alone, without looking the class up, so the id must be one that
// class_definitions() lists.
WeakRef class_ref(const Auid& id)
{
    return {class_definition_target(), auid_value(id)};
}
// The same for types: the id must be one that type_definitions() lists.
WeakRef type_ref(const Auid& id)
{
    return {type_definition_target(), auid_value(id)};
}

ObjectPtr make_property_definition(const PropertyDefinition& definition)
{
    auto object = make_object(PROPERTY_DEFINITION, "PropertyDefinition");
    // Stored only when true, so its absence means that the property is not a unique identifier.
    // IsOptional below is stored either way.
    if (definition.unique_identifier) object->set(IsUniqueIdentifier, Data{bool_value(true)});
    object->set(LocalIdentification, Data{uint16_value(definition.pid)});
    object->set(IsOptional, Data{bool_value(definition.optional)});
    // The type goes in as plain AUID bytes, not as a weak reference like a class's parent, so it
    // gets no tag in the table of referenced properties.
    object->set(Type, Data{auid_value(definition.type)});
    object->set(Identification, Data{auid_value(definition.id)});
    object->set(Name, Data{string_value(definition.name)});
    return object;
}

ObjectPtr make_class_definition(const ClassDefinition& definition)
{
    auto object = make_object(CLASS_DEFINITION, "ClassDefinition");
    object->set(IsConcrete, Data{bool_value(definition.concrete)});
    // A class that adds no properties of its own gets no Properties entry at all, rather than an
    // empty set.
    if (!definition.properties.empty()) {
        // The set is keyed by the property's AUID, not by its pid.
        StrongRefSet properties{Identification.pid, {}};
        for (const auto& property : definition.properties) {
            properties.objects.push_back(make_property_definition(property));
        }
        object->set(Properties, std::move(properties));
    }
    // Set without a condition, so each table entry needs a parent id, even a class at the top of
    // the hierarchy.
    object->set(ParentClass, class_ref(definition.parent));
    object->set(Identification, Data{auid_value(definition.id)});
    object->set(Name, Data{string_value(definition.name)});
    return object;
}

// The properties peculiar to each kind, in the order the AAF SDK stores them.
void set_kind_properties(Object& object, const TypeDefinition& definition)
{
    switch (definition.kind) {
    case TypeKind::Integer:
        object.set(IsSigned, Data{bool_value(definition.is_signed)});
        // The size is cut to one byte, so it must be below 256.
        object.set(Size, Data{uint8_value(static_cast<std::uint8_t>(definition.size))});
        return;
    case TypeKind::StrongReference:
        // The field `referenced` has two meanings: for strong and weak references it is the AUID
        // of a class, for the other kinds that use it the AUID of a type. This is why these two
        // cases call class_ref and the others type_ref.
        object.set(StrongReferencedType, class_ref(definition.referenced));
        return;
    case TypeKind::WeakReference:
        // Here the path to the target set is a list of AUIDs, whereas a WeakTarget gives its path
        // as pids.
        object.set(TargetSet, Data{auid_array_value(definition.target_set)});
        object.set(WeakReferencedType, class_ref(definition.referenced));
        return;
    case TypeKind::Enumeration: {
        // Names and values are two parallel lists matched by position, so both are filled in one
        // pass. Each value takes 8 bytes whatever the element type is, so three elements give 24
        // bytes.
        std::vector<std::string_view> names;
        std::string values;
        for (const auto& [name, value] : definition.enum_elements) {
            names.push_back(name);
            values += int64_value(value);
        }
        object.set(EnumElementValues, Data{values});
        object.set(EnumElementNames, Data{string_array_value(names)});
        object.set(EnumElementType, type_ref(definition.referenced));
        return;
    }
    case TypeKind::FixedArray:
        object.set(ElementCount, Data{uint32_value(definition.count)});
        object.set(FixedArrayElementType, type_ref(definition.referenced));
        return;
    case TypeKind::VariableArray:
        object.set(VariableArrayElementType, type_ref(definition.referenced));
        return;
    case TypeKind::Set:
        object.set(SetElementType, type_ref(definition.referenced));
        return;
    case TypeKind::String:
        object.set(StringElementType, type_ref(definition.referenced));
        return;
    case TypeKind::Record: {
        std::vector<std::string_view> names;
        // Members are matched with their types by position. The types form a weak reference
        // vector, so the file writer puts their keys in an index stream of their own, while the
        // names stay in the properties stream.
        WeakRefVector types{type_definition_target(), {}};
        for (const auto& [name, type] : definition.members) {
            names.push_back(name);
            types.keys.push_back(auid_value(type));
        }
        object.set(MemberNames, Data{string_array_value(names)});
        object.set(MemberTypes, std::move(types));
        return;
    }
    case TypeKind::Rename:
        object.set(RenamedType, type_ref(definition.referenced));
        return;
    case TypeKind::ExtendibleEnumeration: {
        // Unlike a plain enumeration, the values are AUIDs and no element type is stored.
        std::vector<std::string_view> names;
        std::vector<Auid> values;
        for (const auto& [name, value] : definition.ext_elements) {
            names.push_back(name);
            values.push_back(value);
        }
        object.set(ExtElementValues, Data{auid_array_value(values)});
        object.set(ExtElementNames, Data{string_array_value(names)});
        return;
    }
    // These kinds have nothing to add to the common properties. They are listed by name so that a
    // compiler can still point out a kind that was forgotten.
    case TypeKind::Stream:
    case TypeKind::Indirect:
    case TypeKind::Opaque:
    case TypeKind::Character:
        return;
    }
}

// The kind decides both the class of the object and its first properties; the identification, the
// optional description and the name follow for all kinds.
ObjectPtr make_type_definition(const TypeDefinition& definition)
{
    const auto kind = type_class(definition.kind);
    auto object = make_object(kind.id, kind.name);
    set_kind_properties(*object, definition);
    object->set(Identification, Data{auid_value(definition.id)});
    // Types without a description leave the property out instead of storing an empty text.
    if (definition.description) {
        object->set(Description, Data{string_value(definition.description)});
    }
    object->set(Name, Data{string_value(definition.name)});
    return object;
}

}  // namespace

// The path starts with 0x0001, the pid of the meta-dictionary in the root, and goes on to its set
// of classes. The key property is the definition's identification.
WeakTarget class_definition_target()
{
    return {{0x0001, ClassDefinitions.pid}, Identification.pid};
}
// Takes the same first step, then leads to the set of types, with pid 0x0004 instead of 0x0003.
WeakTarget type_definition_target()
{
    return {{0x0001, TypeDefinitions.pid}, Identification.pid};
}

// Builds the whole meta-dictionary afresh at each call and hands it to the caller, who attaches it
// to a root.
ObjectPtr make_meta_dictionary()
{
    auto meta = make_object(META_DICTIONARY, "MetaDictionary");
    StrongRefSet classes{Identification.pid, {}};
    // Elements keep the order of the table, and the file writer numbers their storages in that
    // order, so reordering the table changes the layout of the file.
    for (const auto& definition : class_definitions()) {
        classes.objects.push_back(make_class_definition(definition));
    }
    StrongRefSet types{Identification.pid, {}};
    for (const auto& definition : type_definitions()) {
        types.objects.push_back(make_type_definition(definition));
    }
    // The finished sets are moved in, so `classes` and `types` must not be used after this.
    meta->set(ClassDefinitions, std::move(classes));
    meta->set(TypeDefinitions, std::move(types));
    return meta;
}

}  // namespace raze::aaf_objects
