#pragma once

#include "aaf_objects/header.h"
#include "aaf_objects/object.h"

// What Pro Tools writes in its own AAF exports with embedded PCM, mirrored so
// that Pro Tools meets the form it knows (Pro Tools 23.12 with AAF SDK 1.1.6).
namespace raze::aaf_writer {

// Pro Tools declares its embedded essence in the AAF-KLV container
// (ContainerDef_AAFKLV); the AAF SDK reads it as embedded AAF essence.
aaf_objects::Definition pro_tools_container();

// Pro Tools' PCMDescriptor also carries SoundDescriptor::Locked (false),
// SoundDescriptor::ElectroSpatial and PCMDescriptor::SequenceOffset (0).
void add_pro_tools_descriptor_properties(aaf_objects::Object& descriptor, int channels);

}  // namespace raze::aaf_writer
