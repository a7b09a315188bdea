#include "aaf/builder.h"

#include <algorithm>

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

void write_aaf(const std::string& output_path, const base::VideoMeta& meta,
               const std::vector<base::Edit>& edits, const std::vector<int>& overlap_selections,
               const std::optional<std::string>& media_name, bool timecode_track)
{
    if (overlap_selections.empty()) {
        throw InvalidValueError("At least one overlap selection is required.");
    }
    // Readers refuse, or fail on, a zero-length master and empty tracks.
    if (meta.total_samples <= 0) {
        throw InvalidValueError("The picture has no length, so there is nothing to place guide "
                                "tracks on.");
    }
    const base::Rational edit_rate = _audio_rate();
    const std::int64_t total_samples = meta.total_samples;

    std::vector<int> sizes = overlap_selections;
    std::sort(sizes.begin(), sizes.end());
    std::vector<std::pair<RegionList, std::string>> track_definitions;
    for (int size : sizes) {
        auto [a, b] =
            _build_ab_regions(edits, total_samples, size, meta.fps_string, meta.drop_frame);
        track_definitions.emplace_back(std::move(a), track_name(size, "A"));
        track_definitions.emplace_back(std::move(b), track_name(size, "B"));
    }
    const std::optional<TimecodeTrack> timecode =
        timecode_track ? std::optional(timecode_track_of(meta)) : std::nullopt;

    // Every clip plays the master from its first sample, so the longest clip
    // sets its length; a picture with no edit keeps one as long as itself.
    std::int64_t master_length = 0;
    for (const auto& [regions, label] : track_definitions) {
        for (const auto& region : regions) {
            if (!region.is_gap) master_length = std::max(master_length, region.length());
        }
    }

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

            auto master_mob = file.create_master_mob();
            file.set_name(master_mob, name);
            file.add_mob(master_mob);
            auto master_slot = file.create_timeline_slot(master_mob, edit_rate, 1);
            file.set_slot_name(master_slot, name);
            auto master_clip = file.create_source_clip();
            file.set_length(master_clip, master_length);
            file.set_start_time(master_clip, 0);
            file.set_source(master_clip, source_mob, 1);
            file.set_segment(master_slot, std::move(master_clip));

            auto composition = file.create_composition_mob();
            file.set_name(composition, COMPOSITION_NAME);
            file.add_mob(composition);
            std::uint32_t slot_id = 1;
            for (const auto& [regions, label] : track_definitions) {
                auto slot = file.create_timeline_slot(composition, edit_rate, slot_id++);
                file.set_slot_name(slot, label);
                file.set_segment(slot, _make_sequence(file, regions, master_mob, 1));
            }
            if (timecode) {
                auto slot = file.create_timeline_slot(composition, timecode->edit_rate, slot_id);
                file.set_slot_name(slot, TIMECODE_SLOT_NAME);
                file.set_physical_track_number(slot, 1);
                file.set_segment(slot, file.create_timecode(timecode->start, timecode->fps,
                                                            timecode->drop, timecode->length));
            }
        });
}

}  // namespace raze::aaf
