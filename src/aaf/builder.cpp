#include "aaf/builder.h"

#include <algorithm>
#include <functional>
#include <map>

#include "aaf/builder_internal.h"
#include "aaf/pro_tools_profile.h"
#include "aaf/silence.h"
#include "base/config.h"
#include "base/frame_rate.h"
#include "errors/errors.h"
#include "platform_utils/platform_utils.h"
#include "platform_utils/temp_file.h"

namespace raze::aaf {

std::string track_name(int overlap_frames, std::string_view ab)
{
    if (overlap_frames == 0) {
        return "Edit Points Only " + std::string(ab);
    }
    return "Spots - " + std::to_string(overlap_frames) + " Frame Overlap " + std::string(ab);
}

base::Rational _audio_rate()
{
    return {base::SAMPLE_RATE, 1};
}

namespace {

constexpr std::string_view COMPOSITION_NAME = "Raze Dudodov Output";
constexpr std::string_view TIMECODE_SLOT_NAME = "Timecode";
constexpr std::string_view DEFAULT_MEDIA_PREFIX = "Raze Dudodov Silence ";

// Identification of our files: this program's name and version.
aaf_writer::Identity identity()
{
    return {std::string(base::COMPANY_NAME), std::string(base::APP_NAME), "1.0", 1, 0};
}

// The composition's timecode: the picture's start as a frame count of the
// label's nominal rate, over the picture's frames at its exact rate.
struct TimecodeTrack {
    base::Rational edit_rate;
    std::int64_t start = 0;
    std::uint16_t fps = 0;
    bool drop = false;
    std::int64_t length = 0;
};

TimecodeTrack timecode_track_of(const base::VideoMeta& meta)
{
    const auto rate = base::FrameRate::from_label(meta.fps_string);
    return {rate.rate(), rate.from_timecode(meta.start_tc, meta.drop_frame),
            static_cast<std::uint16_t>(rate.nominal()), meta.drop_frame, meta.duration_frames};
}

}  // namespace

aaf_writer::Component _make_sequence(aaf_writer::AafFile& file, const RegionList& regions,
                                     aaf_writer::Mob master_mob, std::uint32_t master_slot_id)
{
    std::int64_t total = 0;
    for (const auto& region : regions) total += region.length();
    auto sequence = file.create_sequence(total);
    for (const auto& region : regions) {
        if (region.is_gap) {
            auto filler = file.create_filler();
            file.set_length(filler, region.length());
            file.append_component(sequence, std::move(filler));
        } else {
            auto clip = file.create_source_clip();
            file.set_length(clip, region.length());
            file.set_start_time(clip, 0);
            file.set_source(clip, master_mob, master_slot_id);
            file.append_component(sequence, std::move(clip));
        }
    }
    return sequence;
}

namespace {

// The mobs that a composition's tracks are built from.
struct SilentMaster {
    aaf_writer::Mob source_mob;   // the embedded silence
    aaf_writer::Mob master_mob;   // its master clip, named after the media
    aaf_writer::Mob composition;  // the timeline the tracks go on
    std::int64_t master_length;   // in samples: the longest clip's
};

// A composition's tracks, added by the caller of write_on_silent_master from
// slot ID 1 on; returns the next free slot ID after its tracks.
using AddTracks = std::function<std::uint32_t(aaf_writer::AafFile& file, const SilentMaster& mobs)>;

// Every clip plays the master from its first sample, so the longest clip
// sets the master's length; a picture with no edit has one clip as long as
// itself.
std::int64_t longest_clip(const RegionList& regions, std::int64_t longest)
{
    for (const auto& region : regions) {
        if (!region.is_gap) longest = std::max(longest, region.length());
    }
    return longest;
}

// The frame of the file every builder shares: the silent master of
// `master_length` samples as embedded essence, its master mob named `name`,
// and the composition holding the tracks of `add_tracks` and, when asked,
// the timecode track.
void write_on_silent_master(const std::string& output_path, const base::VideoMeta& meta,
                            std::int64_t master_length,
                            const std::optional<std::string>& media_name, bool timecode_track,
                            const AddTracks& add_tracks)
{
    const base::Rational edit_rate = _audio_rate();
    const std::optional<TimecodeTrack> timecode =
        timecode_track ? std::optional(timecode_track_of(meta)) : std::nullopt;

    platform_utils::TemporaryFile wave("ruvevovivir_silence_", ".wav");
    generate_silent_wav([&wave](std::string_view bytes) { wave.write(bytes); }, master_length,
                        base::SAMPLE_RATE, base::MASTER_CHANNELS, base::BIT_DEPTH);
    wave.close();
    const std::string name = media_name && !media_name->empty()
                                 ? *media_name
                                 : std::string(DEFAULT_MEDIA_PREFIX) +
                                       platform_utils::format_local_time("%y%m%d-%H%M%S");

    aaf_writer::write_aaf_file(
        output_path, identity(), pro_tools_profile(), [&](aaf_writer::AafFile& file) {
            auto source_mob = file.create_source_mob();
            file.set_name(source_mob, name);
            file.add_mob(source_mob);
            // The slot names that Pro Tools' own exports carry: none on the
            // file's essence, the media's name on the master clip.
            file.set_slot_name(file.import_wave_essence(source_mob, wave.path(), edit_rate), "");

            auto master_mob = _make_master_mob(file, source_mob, name, master_length);

            auto composition = file.create_composition_mob();
            file.set_name(composition, COMPOSITION_NAME);
            file.add_mob(composition);
            const std::uint32_t slot_id =
                add_tracks(file, SilentMaster{source_mob, master_mob, composition, master_length});
            if (timecode) {
                auto slot = file.create_timeline_slot(composition, timecode->edit_rate, slot_id);
                file.set_slot_name(slot, TIMECODE_SLOT_NAME);
                file.set_physical_track_number(slot, 1);
                file.set_segment(slot, file.create_timecode(timecode->start, timecode->fps,
                                                            timecode->drop, timecode->length));
            }
        });
}

// Readers refuse, or fail on, a zero-length master and empty tracks.
void require_length(const base::VideoMeta& meta)
{
    if (meta.total_samples <= 0) {
        throw InvalidValueError("The picture has no length, so there is nothing to place guide "
                                "tracks on.");
    }
}

}  // namespace

aaf_writer::Mob _make_master_mob(aaf_writer::AafFile& file, aaf_writer::Mob source_mob,
                                 std::string_view name, std::int64_t length)
{
    auto master_mob = file.create_master_mob();
    file.set_name(master_mob, name);
    file.add_mob(master_mob);
    auto master_slot = file.create_timeline_slot(master_mob, _audio_rate(), 1);
    file.set_slot_name(master_slot, name);
    auto master_clip = file.create_source_clip();
    file.set_length(master_clip, length);
    file.set_start_time(master_clip, 0);
    file.set_source(master_clip, source_mob, 1);
    file.set_segment(master_slot, std::move(master_clip));
    return master_mob;
}

void write_aaf(const std::string& output_path, const base::VideoMeta& meta,
               const std::vector<base::Edit>& edits, const std::vector<int>& overlap_selections,
               const std::optional<std::string>& media_name, bool timecode_track)
{
    if (overlap_selections.empty()) {
        throw InvalidValueError("At least one overlap selection is required.");
    }
    require_length(meta);
    std::vector<int> sizes = overlap_selections;
    std::sort(sizes.begin(), sizes.end());
    std::vector<std::pair<RegionList, std::string>> track_definitions;
    for (int size : sizes) {
        auto [a, b] =
            _build_ab_regions(edits, meta.total_samples, size, meta.fps_string, meta.drop_frame);
        track_definitions.emplace_back(std::move(a), track_name(size, "A"));
        track_definitions.emplace_back(std::move(b), track_name(size, "B"));
    }
    std::int64_t master_length = 0;
    for (const auto& [regions, label] : track_definitions) {
        master_length = longest_clip(regions, master_length);
    }
    const base::Rational edit_rate = _audio_rate();
    write_on_silent_master(
        output_path, meta, master_length, media_name, timecode_track,
        [&](aaf_writer::AafFile& file, const SilentMaster& mobs) {
            std::uint32_t slot_id = 1;
            for (const auto& [regions, label] : track_definitions) {
                auto slot = file.create_timeline_slot(mobs.composition, edit_rate, slot_id++);
                file.set_slot_name(slot, label);
                file.set_segment(slot, _make_sequence(file, regions, mobs.master_mob, 1));
            }
            return slot_id;
        });
}

void write_named_track_aaf(const std::string& output_path, const base::VideoMeta& meta,
                           std::string_view track_label, const std::vector<NamedClip>& clips,
                           bool timecode_track)
{
    require_length(meta);
    const auto rate = base::FrameRate::from_label(meta.fps_string);
    RegionList regions;
    std::vector<const std::string*> names;  // the name of each clip region, in order
    std::int64_t cursor = 0;
    for (const NamedClip& clip : clips) {
        const std::int64_t start = rate.to_samples(clip.start_frame);
        const std::int64_t end = std::min(rate.to_samples(clip.end_frame), meta.total_samples);
        if (start < cursor || end <= start) {
            throw InvalidValueError("The clips of a track must follow one another in picture "
                                    "order, each inside the picture.");
        }
        if (start > cursor) regions.push_back({cursor, start, true});
        regions.push_back({start, end, false});
        names.push_back(&clip.name);
        cursor = end;
    }
    if (cursor < meta.total_samples) regions.push_back({cursor, meta.total_samples, true});

    const base::Rational edit_rate = _audio_rate();
    write_on_silent_master(
        output_path, meta, longest_clip(regions, 0), std::nullopt, timecode_track,
        [&](aaf_writer::AafFile& file, const SilentMaster& mobs) {
            // Pro Tools names a clip after the master clip it plays: one
            // master clip per name, each playing the same silence.
            std::map<std::string_view, aaf_writer::Mob> masters;
            for (const std::string* name : names) {
                if (!masters.contains(*name)) {
                    masters.emplace(
                        *name, _make_master_mob(file, mobs.source_mob, *name, mobs.master_length));
                }
            }
            auto sequence = file.create_sequence(meta.total_samples);
            auto name = names.begin();
            for (const Region& region : regions) {
                auto component = region.is_gap ? file.create_filler() : file.create_source_clip();
                file.set_length(component, region.length());
                if (!region.is_gap) {
                    file.set_start_time(component, 0);
                    file.set_source(component, masters.at(**name++), 1);
                }
                file.append_component(sequence, std::move(component));
            }
            auto slot = file.create_timeline_slot(mobs.composition, edit_rate, 1);
            file.set_slot_name(slot, track_label);
            file.set_segment(slot, std::move(sequence));
            return 2U;
        });
}

}  // namespace raze::aaf
