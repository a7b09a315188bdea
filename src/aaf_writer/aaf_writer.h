#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "aaf_objects/header.h"
#include "aaf_objects/object.h"
#include "base/rational.h"

// The operations that the guide-track builder needs from an AAF writer:
// mobs, timeline slots, Sequences, Fillers and SourceClips of data kind
// Sound, Timecode segments, and embedded PCM essence imported from a WAVE
// file.
namespace raze::aaf_writer {

// Who writes the file: the Header's Identification.
using Identity = aaf_objects::Identity;

using base::Rational;

// What one reader expects beyond the AAF object model v1.1: the container its
// embedded essence is declared in, and further properties of each
// PCMDescriptor (called with the essence's channel count).
struct WriterProfile {
    aaf_objects::Definition essence_container;
    std::function<void(aaf_objects::Object& descriptor, int channels)> add_descriptor_properties;
};

// A mob or a slot of the open file; valid as long as the file is open.
struct Mob {
    aaf_objects::Object* object = nullptr;
};
struct Slot {
    aaf_objects::Object* object = nullptr;
};

// A Sequence, Filler or SourceClip not yet placed: appending it to a
// Sequence or making it a slot's segment hands it over.
struct Component {
    aaf_objects::ObjectPtr object;
};

class AafFile;

// Creates a new AAF file at `path` (replacing any file there), runs `build`
// on it and completes the file when `build` returns. When `build` throws,
// the file is closed as it is and the error goes on. Edit rates given to the
// file must fit the stored Int32/Int32 with a positive denominator
// (InvalidValueError otherwise).
void write_aaf_file(const std::filesystem::path& path, const Identity& identity,
                    const WriterProfile& profile, const std::function<void(AafFile&)>& build);

class AafFile {
public:
    Mob create_source_mob();
    Mob create_master_mob();
    // Its UsageCode is Usage_TopLevel: readers of Edit Protocol files take
    // such a composition as the timeline.
    Mob create_composition_mob();
    void set_name(Mob mob, std::string_view name);
    // The mob joins the ContentStorage's Mobs; a mob not added is not written.
    void add_mob(Mob mob);

    // Stores the sample data of the PCM WAVE file at `wave_path` as the
    // source mob's embedded essence (EssenceData with the mob's MobID, its
    // "Data" stream holding the samples without the WAVE header), gives the
    // mob a PCMDescriptor and timeline slot 1 at `edit_rate` whose segment
    // is a Sound SourceClip as long as the WAVE; returns that slot. The
    // samples are copied from the WAVE file when the AAF file is completed,
    // so the file must stay until then. Throws IoError for a file that is not
    // a readable PCM WAVE.
    Slot import_wave_essence(Mob source_mob, const std::filesystem::path& wave_path,
                             Rational edit_rate);

    // A new TimelineMobSlot at the end of the mob's slots, with Origin 0 and
    // a PhysicalTrackNumber counting the mob's slots from 1.
    Slot create_timeline_slot(Mob mob, Rational edit_rate, std::uint32_t slot_id);
    void set_slot_name(Slot slot, std::string_view name);
    // Track numbers count per data kind: a timecode slot numbered 1 is its
    // mob's primary timecode.
    void set_physical_track_number(Slot slot, std::uint32_t number);
    void set_segment(Slot slot, Component segment);

    Component create_sequence(std::int64_t length);
    Component create_filler();
    Component create_source_clip();
    // A Timecode segment of data kind Timecode covering `length` edit units:
    // `start` is the timecode of its first frame as a frame count at `fps`
    // timecode frames per second, counted drop-frame when `drop`. Its first
    // use makes the file define the Timecode class and DataDef_Timecode.
    Component create_timecode(std::int64_t start, std::uint16_t fps, bool drop,
                              std::int64_t length);
    void set_length(Component& component, std::int64_t length);
    void set_start_time(Component& source_clip, std::int64_t start_time);
    // The clip plays slot `slot_id` of `mob`, stored by its MobID.
    void set_source(Component& source_clip, Mob mob, std::uint32_t slot_id);
    void append_component(Component& sequence, Component component);

    // The object tree built so far (for dumps in tests).
    const aaf_objects::Object& root() const { return *root_; }

private:
    friend void write_aaf_file(const std::filesystem::path&, const Identity&, const WriterProfile&,
                               const std::function<void(AafFile&)>&);
    AafFile(const Identity& identity, const WriterProfile& profile);
    Mob create_mob(const aaf_objects::Auid& class_id, const char* class_name);

    WriterProfile profile_;
    aaf_objects::ObjectPtr root_;
    // Mobs created and not yet added to the ContentStorage.
    std::vector<aaf_objects::ObjectPtr> loose_mobs_;
    aaf_objects::MobIdSource mob_ids_;
    std::string timestamp_;
};

}  // namespace raze::aaf_writer
