#pragma once

#include <ctime>
#include <string>

#include "aaf_objects/model.h"
#include "aaf_objects/object.h"

// The frame of every file we write: the root with the MetaDictionary and the
// Header, and in the Header the Identification, the Dictionary and an empty
// ContentStorage.
namespace raze::aaf_objects {

// Who wrote the file (the Header's one Identification).
struct Identity {
    std::string company_name;
    std::string product_name;
    std::string product_version_string;
    std::uint16_t product_version_major = 0;
    std::uint16_t product_version_minor = 0;
};

// A definition object: its identification and names.
struct Definition {
    Auid id{};
    std::string name;
    std::string description;
};

// The root of a new file written at `utc` (ByteOrder 0x4949, Version 1.1,
// ObjectModelVersion 1, OperationalPattern EditProtocol) whose Dictionary
// holds DataDef_Sound and DataDef_LegacySound, the PCM codec and
// `container`: the definitions that the file's objects reference.
ObjectPtr make_file_root(const Identity& identity, const Auid& product_id,
                         const Definition& container, const std::tm& utc);

Object& header_of(Object& root);
Object& content_storage_of(Object& root);

// Adds a DataDefinition to the Dictionary under `root`, unless one with its
// identification is there already.
void add_data_definition(Object& root, const Definition& definition);

}  // namespace raze::aaf_objects
