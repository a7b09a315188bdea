#pragma once

#include <string>

#include "aaf_objects/object.h"

// A stable text form of an object tree for golden tests.
namespace raze::aaf_objects {

// One line per object (class name and AUID) and per property (pid, name,
// stored form, value as hex bytes; weak references as target path and key;
// streams by size), children indented under their property. Set elements
// appear in ascending key order, as the set index lists them.
std::string dump(const Object& root);

}  // namespace raze::aaf_objects
