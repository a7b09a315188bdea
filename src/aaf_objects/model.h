/*
 * Gives compile-time names to the class ids, property ids and well-known definition ids from which
 * an AAF object tree is built. A class constant holds the two arguments that make_object takes,
 * and a pid constant is what Object::set takes, while lookups go by its pid alone. Both halves of
 * a PropertyId go into storage names, so changing either one moves the value within the file. The
 * target functions describe how a weak reference reaches its definition, so the objects along that
 * path must be stored under these same pids.
 */
#pragma once

#include "aaf_objects/object.h"

// The AAF classes and properties that our files use, named as in the AAF
// object model v1.1 (class AUIDs and local property ids as the AAF SDK
// registers them; the MetaDictionary tables define the same).
namespace raze::aaf_objects {

// Pairs a class id with the text for Object::class_name, which must_find puts at the front of its
// message, as in "SourceClip has no property 4609".
struct ClassId {
    Auid id;
    const char* name;
};

namespace classes {
// The AAF class ids in this list differ only in their third group, such as 3600 for MasterMob and
// 3700 for SourceMob, so one wrong digit there can name another class and still look valid.
inline constexpr ClassId Header{auid("0d010101-0101-2f00-060e-2b3402060101"), "Header"};
inline constexpr ClassId Identification{auid("0d010101-0101-3000-060e-2b3402060101"),
                                        "Identification"};
inline constexpr ClassId ContentStorage{auid("0d010101-0101-1800-060e-2b3402060101"),
                                        "ContentStorage"};
inline constexpr ClassId Dictionary{auid("0d010101-0101-2200-060e-2b3402060101"), "Dictionary"};
inline constexpr ClassId DataDefinition{auid("0d010101-0101-1b00-060e-2b3402060101"),
                                        "DataDefinition"};
inline constexpr ClassId ContainerDefinition{auid("0d010101-0101-2000-060e-2b3402060101"),
                                             "ContainerDefinition"};
inline constexpr ClassId CodecDefinition{auid("0d010101-0101-1f00-060e-2b3402060101"),
                                         "CodecDefinition"};
inline constexpr ClassId SourceMob{auid("0d010101-0101-3700-060e-2b3402060101"), "SourceMob"};
inline constexpr ClassId MasterMob{auid("0d010101-0101-3600-060e-2b3402060101"), "MasterMob"};
inline constexpr ClassId CompositionMob{auid("0d010101-0101-3500-060e-2b3402060101"),
                                        "CompositionMob"};
inline constexpr ClassId TimelineMobSlot{auid("0d010101-0101-3b00-060e-2b3402060101"),
                                         "TimelineMobSlot"};
inline constexpr ClassId Sequence{auid("0d010101-0101-0f00-060e-2b3402060101"), "Sequence"};
inline constexpr ClassId Filler{auid("0d010101-0101-0900-060e-2b3402060101"), "Filler"};
inline constexpr ClassId SourceClip{auid("0d010101-0101-1100-060e-2b3402060101"), "SourceClip"};
inline constexpr ClassId Timecode{auid("0d010101-0101-1400-060e-2b3402060101"), "Timecode"};
inline constexpr ClassId EssenceData{auid("0d010101-0101-2300-060e-2b3402060101"), "EssenceData"};
// An object of this class also takes the FileDescriptor and SoundDescriptor pids, since AAF
// classes inherit properties and an Object keeps them in one flat list.
inline constexpr ClassId PCMDescriptor{auid("0d010101-0101-4800-060e-2b3402060101"),
                                       "PCMDescriptor"};
// The class of the file's root storage; not an AAF class.
inline constexpr ClassId Root{auid("b3b398a5-1c90-11d4-8053-080036210804"), "Root"};
}  // namespace classes

namespace pids {
// Root.
inline constexpr PropertyId Root_MetaDictionary{0x0001, "MetaDictionary"};
inline constexpr PropertyId Root_Header{0x0002, "Header"};
// Header.
inline constexpr PropertyId Header_ByteOrder{0x3b01, "ByteOrder"};
inline constexpr PropertyId Header_LastModified{0x3b02, "LastModified"};
inline constexpr PropertyId Header_Content{0x3b03, "Content"};
inline constexpr PropertyId Header_Dictionary{0x3b04, "Dictionary"};
inline constexpr PropertyId Header_Version{0x3b05, "Version"};
inline constexpr PropertyId Header_IdentificationList{0x3b06, "IdentificationList"};
inline constexpr PropertyId Header_ObjectModelVersion{0x3b07, "ObjectModelVersion"};
// The AAF model stores the pattern as a plain AUID, so it needs no matching entry in the
// Dictionary.
inline constexpr PropertyId Header_OperationalPattern{0x3b09, "OperationalPattern"};
// Identification.
inline constexpr PropertyId Identification_CompanyName{0x3c01, "CompanyName"};
inline constexpr PropertyId Identification_ProductName{0x3c02, "ProductName"};
inline constexpr PropertyId Identification_ProductVersion{0x3c03, "ProductVersion"};
inline constexpr PropertyId Identification_ProductVersionString{0x3c04, "ProductVersionString"};
inline constexpr PropertyId Identification_ProductID{0x3c05, "ProductID"};
inline constexpr PropertyId Identification_Date{0x3c06, "Date"};
inline constexpr PropertyId Identification_ToolkitVersion{0x3c07, "ToolkitVersion"};
inline constexpr PropertyId Identification_Platform{0x3c08, "Platform"};
inline constexpr PropertyId Identification_GenerationAUID{0x3c09, "GenerationAUID"};
// ContentStorage.
inline constexpr PropertyId ContentStorage_Mobs{0x1901, "Mobs"};
inline constexpr PropertyId ContentStorage_EssenceData{0x1902, "EssenceData"};
// Dictionary.
inline constexpr PropertyId Dictionary_DataDefinitions{0x2605, "DataDefinitions"};
inline constexpr PropertyId Dictionary_CodecDefinitions{0x2607, "CodecDefinitions"};
// ContainerDefinitions has 20 characters and room for 16, so its storage becomes
// "Containe-nitions-2608". CodecDefinitions has exactly 16 and stays whole.
inline constexpr PropertyId Dictionary_ContainerDefinitions{0x2608, "ContainerDefinitions"};
// DefinitionObject.
inline constexpr PropertyId DefinitionObject_Identification{0x1b01, "Identification"};
inline constexpr PropertyId DefinitionObject_Name{0x1b02, "Name"};
inline constexpr PropertyId DefinitionObject_Description{0x1b03, "Description"};
// CodecDefinition.
inline constexpr PropertyId CodecDefinition_FileDescriptorClass{0x2301, "FileDescriptorClass"};
// Dictionary_DataDefinitions owns the definitions, while this property refers to them weakly. The
// pid keeps the equal names apart in storage: "DataDefinitions-2302" and "DataDefinitions-2605".
inline constexpr PropertyId CodecDefinition_DataDefinitions{0x2302, "DataDefinitions"};
// Mob.
inline constexpr PropertyId Mob_MobID{0x4401, "MobID"};
inline constexpr PropertyId Mob_Name{0x4402, "Name"};
inline constexpr PropertyId Mob_Slots{0x4403, "Slots"};
// Header_LastModified has the same name but another pid. Object::set compares pids only, so mixing
// them up adds a second property instead of replacing the first.
inline constexpr PropertyId Mob_LastModified{0x4404, "LastModified"};
inline constexpr PropertyId Mob_CreationTime{0x4405, "CreationTime"};
inline constexpr PropertyId Mob_UsageCode{0x4408, "UsageCode"};
// SourceMob.
inline constexpr PropertyId SourceMob_EssenceDescription{0x4701, "EssenceDescription"};
// MobSlot and TimelineMobSlot.
inline constexpr PropertyId MobSlot_SlotID{0x4801, "SlotID"};
inline constexpr PropertyId MobSlot_SlotName{0x4802, "SlotName"};
inline constexpr PropertyId MobSlot_Segment{0x4803, "Segment"};
inline constexpr PropertyId MobSlot_PhysicalTrackNumber{0x4804, "PhysicalTrackNumber"};
// Lengths and positions in the slot count in units of this rate: at 48000/1, a Component_Length of
// 96000 lasts two seconds.
inline constexpr PropertyId TimelineMobSlot_EditRate{0x4b01, "EditRate"};
inline constexpr PropertyId TimelineMobSlot_Origin{0x4b02, "Origin"};
// Component, Sequence, SourceReference, SourceClip.
inline constexpr PropertyId Component_DataDefinition{0x0201, "DataDefinition"};
inline constexpr PropertyId Component_Length{0x0202, "Length"};
inline constexpr PropertyId Sequence_Components{0x1001, "Components"};
// Together with SourceMobSlotID this names the source by plain values, not by a weak reference, so
// the stored form itself does not tie the clip to a mob in the same file.
inline constexpr PropertyId SourceReference_SourceID{0x1101, "SourceID"};
inline constexpr PropertyId SourceReference_SourceMobSlotID{0x1102, "SourceMobSlotID"};
inline constexpr PropertyId SourceClip_StartTime{0x1201, "StartTime"};
// Timecode.
inline constexpr PropertyId Timecode_Start{0x1501, "Start"};
// Whole frames per timecode second: at 25, a timecode of 01:00:00:00 is a Start of 90000.
inline constexpr PropertyId Timecode_FPS{0x1502, "FPS"};
// Drop-frame counting skips numbers, not frames, so at an FPS of 30 the timecode 01:00:00;00 is a
// Start of 107892, not 108000.
inline constexpr PropertyId Timecode_Drop{0x1503, "Drop"};
// EssenceData.
inline constexpr PropertyId EssenceData_MobID{0x2701, "MobID"};
inline constexpr PropertyId EssenceData_Data{0x2702, "Data"};
// FileDescriptor, SoundDescriptor, PCMDescriptor.
inline constexpr PropertyId FileDescriptor_SampleRate{0x3001, "SampleRate"};
inline constexpr PropertyId FileDescriptor_Length{0x3002, "Length"};
inline constexpr PropertyId FileDescriptor_ContainerFormat{0x3004, "ContainerFormat"};
// Like ContainerFormat, a weak reference in the AAF model: its key must equal the Identification
// of a definition in the matching Dictionary set.
inline constexpr PropertyId FileDescriptor_CodecDefinition{0x3005, "CodecDefinition"};
inline constexpr PropertyId SoundDescriptor_QuantizationBits{0x3d01, "QuantizationBits"};
inline constexpr PropertyId SoundDescriptor_Locked{0x3d02, "Locked"};
inline constexpr PropertyId SoundDescriptor_AudioSamplingRate{0x3d03, "AudioSamplingRate"};
inline constexpr PropertyId SoundDescriptor_ElectroSpatial{0x3d05, "ElectroSpatial"};
inline constexpr PropertyId SoundDescriptor_Channels{0x3d07, "Channels"};
// Bytes per second, which for PCM is BlockAlign times the sampling rate: 24-bit mono at 48000 Hz
// gives 3 * 48000 = 144000.
inline constexpr PropertyId PCMDescriptor_AverageBPS{0x3d09, "AverageBPS"};
// Bytes of one sample across all channels, so 24-bit stereo gives 6. It has to agree with Channels
// and QuantizationBits.
inline constexpr PropertyId PCMDescriptor_BlockAlign{0x3d0a, "BlockAlign"};
inline constexpr PropertyId PCMDescriptor_SequenceOffset{0x3d0b, "SequenceOffset"};
}  // namespace pids

// Where weak references to definitions point: the Dictionary's sets (root
// pid 2, Header::Dictionary, then the set), keyed by
// DefinitionObject::Identification.
WeakTarget data_definition_target();
// The path is 0x0002, 0x3b04, 0x2608 and the key pid 0x1b01. WeakTarget compares by value, so
// results of separate calls still share one tag in ReferencedProperties.
WeakTarget container_definition_target();
WeakTarget codec_definition_target();

// Well-known definitions (AAF object model v1.1, "Data Definitions" and
// "Codec Definitions").
inline constexpr Auid DataDef_Sound = auid("01030202-0200-0000-060e-2b3404010101");
// As a key this does not match DataDef_Sound: a weak reference holding one of the two ids cannot
// resolve to a definition stored under the other.
inline constexpr Auid DataDef_LegacySound = auid("78e1ebe1-6cef-11d2-807d-006008143e6f");
inline constexpr Auid DataDef_Timecode = auid("01030201-0100-0000-060e-2b3404010101");
// The codec definition's Identification and the weak references to it must hold these same bytes,
// because references match by key.
inline constexpr Auid CodecDef_PCM = auid("90ac17c8-e3e2-4596-9e9e-a6dd1c70c892");
inline constexpr Auid OperationalPattern_EditProtocol =
    auid("0d011201-0100-0000-060e-2b3404010105");
// A value for Mob_UsageCode, by which AAF readers tell a top-level composition from one used as a
// part of others.
inline constexpr Auid Usage_TopLevel = auid("0d010102-0101-0700-060e-2b3404010101");

}  // namespace raze::aaf_objects
