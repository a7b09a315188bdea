/*
 * Builds the object tree that a new file starts from and gives access to its parts. make_file_root
 * works from the inside out: it makes the content storage, identification and dictionary, moves
 * them into the header, and puts the header beside the meta-dictionary under the root. Objects
 * elsewhere refer to definitions by key and by a path of pids, so the paths returned by the target
 * functions have to match where make_dictionary places its sets. The accessors expect a root with
 * this layout.
 */
#include "aaf_objects/header.h"

#include <random>

#include "aaf_objects/meta_dictionary.h"
#include "aaf_objects/values.h"

namespace raze::aaf_objects {

namespace {

using namespace pids;

// Identification::Platform: the system the file was written on.
#if defined(_WIN32)
constexpr const char* PLATFORM = "Windows";
#elif defined(__APPLE__)
constexpr const char* PLATFORM = "macOS";
#else
constexpr const char* PLATFORM = "Linux";
#endif

// ProductReleaseType VersionReleased (AAF object model v1.1, "ProductVersion").
constexpr std::uint8_t VERSION_RELEASED = 1;
// VersionBeta: how the AAF SDK 1.1.6 release states its own version.
constexpr std::uint8_t VERSION_BETA = 4;

// Sets the properties that container, codec and data definitions have in common; a kind with more,
// such as the codec, gets them added by the caller. The identification is also the key under which
// the dictionary's sets list the object.
ObjectPtr make_definition(const ClassId& kind, const Definition& definition)
{
    auto object = make_object(kind.id, kind.name);
    object->set(DefinitionObject_Identification, Data{auid_value(definition.id)});
    object->set(DefinitionObject_Description, Data{string_value(definition.description)});
    object->set(DefinitionObject_Name, Data{string_value(definition.name)});
    return object;
}

// Fills three sets, all keyed by the definition's identification. The container definition is the
// caller's choice, while the codec and the two sound data definitions are the same in every file.
ObjectPtr make_dictionary(const Definition& container)
{
    auto dictionary = make_object(classes::Dictionary.id, classes::Dictionary.name);

    StrongRefSet containers{DefinitionObject_Identification.pid, {}};
    containers.objects.push_back(make_definition(classes::ContainerDefinition, container));
    dictionary->set(Dictionary_ContainerDefinitions, std::move(containers));

    // The PCM codec handles sound, in the SMPTE and the legacy kind; both
    // data definitions are here so that every reference resolves.
    auto codec = make_definition(classes::CodecDefinition,
                                 {CodecDef_PCM, "PCM Codec", "Handles RIFF PCM data."});
    // Inserted at the front, so that the codec's own properties precede the common ones: first
    // FileDescriptorClass, then DataDefinitions at begin() + 1, then those from make_definition.
    codec->properties.insert(
        codec->properties.begin(),
        {CodecDefinition_FileDescriptorClass,
         WeakRef{class_definition_target(), auid_value(classes::PCMDescriptor.id)}});
    codec->properties.insert(
        codec->properties.begin() + 1,
        {CodecDefinition_DataDefinitions,
         WeakRefVector{data_definition_target(),
                       {auid_value(DataDef_Sound), auid_value(DataDef_LegacySound)}}});
    StrongRefSet codecs{DefinitionObject_Identification.pid, {}};
    codecs.objects.push_back(std::move(codec));
    dictionary->set(Dictionary_CodecDefinitions, std::move(codecs));

    StrongRefSet data{DefinitionObject_Identification.pid, {}};
    data.objects.push_back(
        make_definition(classes::DataDefinition, {DataDef_Sound, "DataDef_Sound", "Sound data"}));
    data.objects.push_back(
        make_definition(classes::DataDefinition,
                        {DataDef_LegacySound, "DataDef_LegacySound", "Sound data (legacy)"}));
    dictionary->set(Dictionary_DataDefinitions, std::move(data));
    return dictionary;
}

// Describes the writing program and this one act of writing. The generation is drawn anew at each
// call, so two files written from equal arguments still differ here.
ObjectPtr make_identification(const Identity& identity, const Auid& product_id, const std::tm& utc)
{
    std::random_device device;
    Auid generation{};
    // One draw for each of the 16 bytes, of which the low 8 bits are kept.
    for (auto& byte : generation) byte = static_cast<std::uint8_t>(device());

    auto object = make_object(classes::Identification.id, classes::Identification.name);
    object->set(Identification_GenerationAUID, Data{auid_value(generation)});
    object->set(Identification_Platform, Data{string_value(PLATFORM)});
    // ToolkitVersion names the toolkit release whose stored form a file has;
    // readers warn on a file without it and may key workarounds for old
    // releases on it. Ours is the stored form and meta-dictionary of AAF SDK
    // 1.1.6, the release Pro Tools reads with, so the files say so, as Pro
    // Tools' own exports do.
    object->set(Identification_ToolkitVersion,
                Data{product_version_value(1, 1, 6, 0, VERSION_BETA)});
    // The time is passed in rather than read here, so that it equals the header's LastModified.
    object->set(Identification_Date, Data{timestamp_value(utc)});
    object->set(Identification_ProductID, Data{auid_value(product_id)});
    object->set(Identification_ProductVersionString,
                Data{string_value(identity.product_version_string)});
    // Only the major and minor numbers come from the identity: 2 and 5 are stored as 2, 5, 0, 0
    // with the released type.
    object->set(
        Identification_ProductVersion,
        Data{product_version_value(identity.product_version_major, identity.product_version_minor,
                                   0, 0, VERSION_RELEASED)});
    object->set(Identification_ProductName, Data{string_value(identity.product_name)});
    object->set(Identification_CompanyName, Data{string_value(identity.company_name)});
    return object;
}

}  // namespace

// A weak reference names its target set by the pids that lead to it from the root, here header,
// dictionary and data definitions, plus the pid of the key property. If a set moves or changes its
// key, the matching function must change with it.
WeakTarget data_definition_target()
{
    return {{Root_Header.pid, Header_Dictionary.pid, Dictionary_DataDefinitions.pid},
            DefinitionObject_Identification.pid};
}

WeakTarget container_definition_target()
{
    return {{Root_Header.pid, Header_Dictionary.pid, Dictionary_ContainerDefinitions.pid},
            DefinitionObject_Identification.pid};
}

// Differs from the two functions above only in the last step, which leads to the set holding the
// PCM codec.
WeakTarget codec_definition_target()
{
    return {{Root_Header.pid, Header_Dictionary.pid, Dictionary_CodecDefinitions.pid},
            DefinitionObject_Identification.pid};
}

ObjectPtr make_file_root(const Identity& identity, const Auid& product_id,
                         const Definition& container, const std::tm& utc)
{
    auto content = make_object(classes::ContentStorage.id, classes::ContentStorage.name);
    // Both sets are stored although empty, so that essence and mobs can later be added to them
    // through content_storage_of. Their elements are keyed by MobID, not by a definition's
    // identification.
    content->set(ContentStorage_EssenceData, StrongRefSet{EssenceData_MobID.pid, {}});
    content->set(ContentStorage_Mobs, StrongRefSet{Mob_MobID.pid, {}});

    StrongRefVector identifications;
    identifications.objects.push_back(make_identification(identity, product_id, utc));

    auto header = make_object(classes::Header.id, classes::Header.name);
    header->set(Header_OperationalPattern, Data{auid_value(OperationalPattern_EditProtocol)});
    header->set(Header_ObjectModelVersion, Data{uint32_value(1)});
    header->set(Header_Version, Data{version_value(1, 1)});
    header->set(Header_Dictionary, StrongRef{make_dictionary(container)});
    header->set(Header_Content, StrongRef{std::move(content)});
    header->set(Header_IdentificationList, std::move(identifications));
    header->set(Header_LastModified, Data{timestamp_value(utc)});
    // "II": little-endian, as every value of the file is stored.
    header->set(Header_ByteOrder, Data{uint16_value(0x4949)});

    auto root = make_object(classes::Root.id, classes::Root.name);
    root->set(Root_MetaDictionary, StrongRef{make_meta_dictionary()});
    root->set(Root_Header, StrongRef{std::move(header)});
    return root;
}

// The reference points into the tree and is valid only as long as the root keeps this header.
Object& header_of(Object& root)
{
    return *root.get<StrongRef>(Root_Header.pid).object;
}

Object& content_storage_of(Object& root)
{
    return *header_of(root).get<StrongRef>(Header_Content.pid).object;
}

// The new object is built first and dropped if its identification is already in the set. Adding
// DataDef_Sound, for instance, changes nothing, because make_dictionary has put it there, and the
// existing name and description stay.
void add_data_definition(Object& root, const Definition& definition)
{
    auto& dictionary = *header_of(root).get<StrongRef>(Header_Dictionary.pid).object;
    add_unless_present(dictionary.get<StrongRefSet>(Dictionary_DataDefinitions.pid),
                       make_definition(classes::DataDefinition, definition));
}

}  // namespace raze::aaf_objects
