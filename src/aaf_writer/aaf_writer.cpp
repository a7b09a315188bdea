/*
 * Builds an AAF object tree in memory and writes it out in one pass at the end. write_aaf_file
 * makes the file root, lets the caller's function fill it through AafFile, then passes the
 * finished tree to the object writer. Mobs wait in loose_mobs_ until add_mob moves them under the
 * ContentStorage, while Mob and Slot handles are plain pointers into the tree. Components own
 * their object until it is appended to a sequence or set as a slot's segment, so a segment must be
 * complete before it is placed.
 */
#include "aaf_writer/aaf_writer.h"

#include <chrono>
#include <limits>

#include "aaf_objects/file_writer.h"
#include "aaf_objects/header.h"
#include "aaf_objects/meta_dictionary.h"
#include "aaf_objects/model.h"
#include "aaf_objects/values.h"
#include "base/wide_math.h"
#include "errors/errors.h"
#include "wave/wave_reader.h"

namespace raze::aaf_writer {

namespace {

using namespace aaf_objects;
using namespace aaf_objects::pids;

using base::wide::Int128;

std::tm utc_now()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
#if defined(_WIN32)
    // The Windows function takes the result first and the time second, the reverse of gmtime_r.
    // Both fill the caller's struct rather than the shared buffer of std::gmtime.
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    return utc;
}

// The stored Rational: Int32 over Int32, the denominator positive.
std::string rational_bytes(Rational rate)
{
    constexpr auto max = std::numeric_limits<std::int32_t>::max();
    constexpr auto min = std::numeric_limits<std::int32_t>::min();
    // The range is checked before the casts below, which would otherwise cut a large value down
    // silently. The fraction is stored as given, without reduction: 24000/1001 stays 24000 over
    // 1001.
    if (rate.den <= 0 || rate.den > max || rate.num < min || rate.num > max) {
        throw InvalidValueError("The rate " + std::to_string(rate.num) + "/" +
                                std::to_string(rate.den) + " cannot be stored in an AAF file.");
    }
    return rational_value(static_cast<std::int32_t>(rate.num), static_cast<std::int32_t>(rate.den));
}

WeakRef sound_definition()
{
    return {data_definition_target(), auid_value(DataDef_Sound)};
}

// Returns the owning pointer by reference, so a caller can either set properties through it or
// move the object out. Moving leaves the component empty, which is how a second use is caught and
// reported as a logic_error.
ObjectPtr& must_hold(Component& component)
{
    if (!component.object) throw std::logic_error("an AAF component was already handed over");
    return component.object;
}

}  // namespace

void write_aaf_file(const std::filesystem::path& path, const Identity& identity,
                    const WriterProfile& profile, const std::function<void(AafFile&)>& build)
{
    ObjectFileWriter writer(path);
    AafFile file(identity, profile);
    // An exception from build skips the write below, so the tree is written only after build has
    // returned normally.
    build(file);
    writer.write(*file.root_);
}

AafFile::AafFile(const Identity& identity, const WriterProfile& profile) : profile_(profile)
{
    // Identification::ProductID of this program's files.
    constexpr Auid PRODUCT_ID = auid("ee083a3a-528a-4931-acd3-0d3474ab1111");
    // The clock is read once, so the file's Identification and the timestamps of its mobs agree.
    const auto utc = utc_now();
    root_ = make_file_root(identity, PRODUCT_ID, profile_.essence_container, utc);
    timestamp_ = timestamp_value(utc);
}

Mob AafFile::create_mob(const Auid& class_id, const char* class_name)
{
    auto mob = make_object(class_id, class_name);
    // The empty vector has to exist from the start, because create_timeline_slot fetches it and
    // appends to it.
    mob->set(Mob_Slots, StrongRefVector{});
    mob->set(Mob_LastModified, Data{timestamp_});
    mob->set(Mob_CreationTime, Data{timestamp_});
    mob->set(Mob_MobID, Data{mob_id_value(mob_ids_.next())});
    loose_mobs_.push_back(std::move(mob));
    // The handle points at the object itself, not at the vector's element, so it survives both
    // growth of loose_mobs_ and the later move in add_mob.
    return {loose_mobs_.back().get()};
}

Mob AafFile::create_source_mob()
{
    return create_mob(classes::SourceMob.id, classes::SourceMob.name);
}
Mob AafFile::create_master_mob()
{
    return create_mob(classes::MasterMob.id, classes::MasterMob.name);
}

Mob AafFile::create_composition_mob()
{
    auto mob = create_mob(classes::CompositionMob.id, classes::CompositionMob.name);
    mob.object->set(Mob_UsageCode, Data{auid_value(Usage_TopLevel)});
    return mob;
}

void AafFile::set_name(Mob mob, std::string_view name)
{
    mob.object->set(Mob_Name, Data{string_value(name)});
}

void AafFile::add_mob(Mob mob)
{
    // Only mobs not yet added are in loose_mobs_, so a mob that has already been moved to the
    // ContentStorage is not found and the call throws.
    auto found = std::find_if(loose_mobs_.begin(), loose_mobs_.end(),
                              [&](const ObjectPtr& loose) { return loose.get() == mob.object; });
    if (found == loose_mobs_.end()) throw std::logic_error("an AAF mob was added twice");
    content_storage_of(*root_)
        .get<StrongRefSet>(ContentStorage_Mobs.pid)
        .objects.push_back(std::move(*found));
    // The erased element is empty by now. Erasing before the move would destroy the mob together
    // with its slots.
    loose_mobs_.erase(found);
}

// Fills the source mob in dependency order: descriptor, clip, slot, then the EssenceData object
// that shares the mob's MobID. Meant for one import per source mob, since each call appends a slot
// with SlotID 1 and sets the mob's EssenceDescription.
Slot AafFile::import_wave_essence(Mob source_mob, const std::filesystem::path& wave_path,
                                  Rational edit_rate)
{
    const wave::WaveInfo essence = wave::read_wave_info(wave_path);
    const auto mob_id = source_mob.object->get<Data>(Mob_MobID.pid).bytes;

    // The descriptor's Length counts sample frames at its SampleRate, the
    // audio rate; the slot's clip counts edit units of `edit_rate`.
    auto descriptor = make_object(classes::PCMDescriptor.id, classes::PCMDescriptor.name);
    // Bytes per second, not bits: mono 24-bit audio at 48000 Hz has a block of 3 bytes and gives
    // 144000.
    descriptor->set(
        PCMDescriptor_AverageBPS,
        Data{uint32_value(static_cast<std::uint32_t>(essence.sample_rate * essence.block_align))});
    descriptor->set(PCMDescriptor_BlockAlign,
                    Data{uint16_value(static_cast<std::uint16_t>(essence.block_align))});
    descriptor->set(SoundDescriptor_QuantizationBits,
                    Data{uint32_value(static_cast<std::uint32_t>(essence.bits_per_sample))});
    descriptor->set(SoundDescriptor_AudioSamplingRate,
                    Data{rational_value(static_cast<std::int32_t>(essence.sample_rate), 1)});
    descriptor->set(SoundDescriptor_Channels,
                    Data{uint32_value(static_cast<std::uint32_t>(essence.channels))});
    descriptor->set(
        FileDescriptor_ContainerFormat,
        WeakRef{container_definition_target(), auid_value(profile_.essence_container.id)});
    descriptor->set(FileDescriptor_CodecDefinition,
                    WeakRef{codec_definition_target(), auid_value(CodecDef_PCM)});
    descriptor->set(FileDescriptor_Length, Data{int64_value(essence.frame_count)});
    descriptor->set(FileDescriptor_SampleRate,
                    Data{rational_value(static_cast<std::int32_t>(essence.sample_rate), 1)});
    // The hook is optional, and calling an empty std::function would throw. It must run before the
    // descriptor is moved into the mob below.
    if (profile_.add_descriptor_properties) {
        profile_.add_descriptor_properties(*descriptor, essence.channels);
    }
    source_mob.object->set(SourceMob_EssenceDescription, StrongRef{std::move(descriptor)});

    // Exact conversion of the frame count to edit units, rounded down.
    const auto length =
        static_cast<std::int64_t>(static_cast<Int128>(essence.frame_count) * edit_rate.num /
                                  (static_cast<Int128>(edit_rate.den) * essence.sample_rate));
    // The end of the source chain: a clip that references no further mob
    // (a zero SourceID and SourceMobSlotID 0).
    auto clip = create_source_clip();
    set_length(clip, length);
    set_start_time(clip, 0);
    // create_source_clip has already stored the same zeros. A clip that does reference a mob gets
    // its values from set_source instead.
    clip.object->set(SourceReference_SourceMobSlotID, Data{uint32_value(0)});
    clip.object->set(SourceReference_SourceID, Data{std::string(32, '\0')});
    const Slot slot = create_timeline_slot(source_mob, edit_rate, 1);
    set_segment(slot, std::move(clip));

    auto data = make_object(classes::EssenceData.id, classes::EssenceData.name);
    // Only the path, offset and size are recorded here; no samples are loaded. The offset makes
    // the stream start at the first sample byte, past the WAVE header.
    data->set(EssenceData_Data,
              Stream{essence.data_size, FilePart{wave_path, essence.data_offset}});
    // The MobID ties this essence to its source mob; the two objects hold no direct reference to
    // each other.
    data->set(EssenceData_MobID, Data{mob_id});
    content_storage_of(*root_)
        .get<StrongRefSet>(ContentStorage_EssenceData.pid)
        .objects.push_back(std::move(data));
    return slot;
}

// The caller chooses slot_id and must keep it unique within the mob, as it is not checked here. It
// is independent of the track number, which follows the slot's position.
Slot AafFile::create_timeline_slot(Mob mob, Rational edit_rate, std::uint32_t slot_id)
{
    auto& slots = mob.object->get<StrongRefVector>(Mob_Slots.pid).objects;
    auto slot = make_object(classes::TimelineMobSlot.id, classes::TimelineMobSlot.name);
    slot->set(TimelineMobSlot_Origin, Data{int64_value(0)});
    // An edit rate that cannot be stored throws here, before the slot is appended, so the mob's
    // slot list stays unchanged.
    slot->set(TimelineMobSlot_EditRate, Data{rational_bytes(edit_rate)});
    // Audio slots carry their track number; the Edit Protocol requires it.
    slot->set(MobSlot_PhysicalTrackNumber,
              Data{uint32_value(static_cast<std::uint32_t>(slots.size() + 1))});
    slot->set(MobSlot_SlotID, Data{uint32_value(slot_id)});
    slots.push_back(std::move(slot));
    return {slots.back().get()};
}

void AafFile::set_slot_name(Slot slot, std::string_view name)
{
    slot.object->set(MobSlot_SlotName, Data{string_value(name)});
}

void AafFile::set_physical_track_number(Slot slot, std::uint32_t number)
{
    slot.object->set(MobSlot_PhysicalTrackNumber, Data{uint32_value(number)});
}

void AafFile::set_segment(Slot slot, Component segment)
{
    // Takes the object out of the component, so its length, source and children must be set before
    // this call.
    slot.object->set(MobSlot_Segment, StrongRef{std::move(must_hold(segment))});
}

// The length is the caller's figure. append_component does not adjust it, so it has to match the
// sum of the components appended later.
Component AafFile::create_sequence(std::int64_t length)
{
    Component sequence{make_object(classes::Sequence.id, classes::Sequence.name)};
    sequence.object->set(Sequence_Components, StrongRefVector{});
    set_length(sequence, length);
    sequence.object->set(Component_DataDefinition, sound_definition());
    return sequence;
}

// Starts with length 0; the caller gives the real length with set_length before placing it.
Component AafFile::create_filler()
{
    Component filler{make_object(classes::Filler.id, classes::Filler.name)};
    filler.object->set(Component_Length, Data{int64_value(0)});
    filler.object->set(Component_DataDefinition, sound_definition());
    return filler;
}

// Every property starts at zero, which makes a valid end of chain: no source mob, slot 0, start 0.
// Callers then overwrite what they need with set_source, set_start_time and set_length.
Component AafFile::create_source_clip()
{
    Component clip{make_object(classes::SourceClip.id, classes::SourceClip.name)};
    clip.object->set(SourceClip_StartTime, Data{int64_value(0)});
    clip.object->set(SourceReference_SourceMobSlotID, Data{uint32_value(0)});
    clip.object->set(SourceReference_SourceID, Data{std::string(32, '\0')});
    clip.object->set(Component_Length, Data{int64_value(0)});
    clip.object->set(Component_DataDefinition, sound_definition());
    return clip;
}

Component AafFile::create_timecode(std::int64_t start, std::uint16_t fps, bool drop,
                                   std::int64_t length)
{
    // Both definitions go into the root because the segment built below uses this class and refers
    // to this data kind by its identifier.
    add_class_definition(*root_, timecode_class_definition());
    add_data_definition(*root_, {DataDef_Timecode, "DataDef_Timecode", "Timecode data"});
    Component timecode{make_object(classes::Timecode.id, classes::Timecode.name)};
    timecode.object->set(Timecode_Drop, Data{bool_value(drop)});
    timecode.object->set(Timecode_FPS, Data{uint16_value(fps)});
    timecode.object->set(Timecode_Start, Data{int64_value(start)});
    timecode.object->set(Component_Length, Data{int64_value(length)});
    timecode.object->set(Component_DataDefinition,
                         WeakRef{data_definition_target(), auid_value(DataDef_Timecode)});
    return timecode;
}

void AafFile::set_length(Component& component, std::int64_t length)
{
    must_hold(component)->set(Component_Length, Data{int64_value(length)});
}

void AafFile::set_start_time(Component& source_clip, std::int64_t start_time)
{
    must_hold(source_clip)->set(SourceClip_StartTime, Data{int64_value(start_time)});
}

// Copies the MobID that create_mob assigned, so the target mob may still be waiting for add_mob.
// Whether it has a slot with this slot_id is not checked.
void AafFile::set_source(Component& source_clip, Mob mob, std::uint32_t slot_id)
{
    auto& clip = *must_hold(source_clip);
    clip.set(SourceReference_SourceMobSlotID, Data{uint32_value(slot_id)});
    clip.set(SourceReference_SourceID, Data{mob.object->get<Data>(Mob_MobID.pid).bytes});
}

void AafFile::append_component(Component& sequence, Component component)
{
    // The sequence must still be held by its Component: once it has been set as a segment,
    // must_hold throws and nothing more can be appended.
    must_hold(sequence)
        ->get<StrongRefVector>(Sequence_Components.pid)
        .objects.push_back(std::move(must_hold(component)));
}

}  // namespace raze::aaf_writer
