#include "aaf/builder.h"

#include <algorithm>

#include "aaf/builder_internal.h"
#include "aaf/pro_tools_profile.h"
#include "aaf/silence.h"
#include "base/config.h"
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
constexpr std::string_view DEFAULT_MEDIA_PREFIX = "Raze Dudodov Silence ";

// Identification of our files: this program's name and version.
aaf_writer::Identity identity()
{
    return {std::string(base::COMPANY_NAME), std::string(base::APP_NAME), "1.0", 1, 0};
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
               const std::optional<std::string>& media_name)
{
    if (overlap_selections.empty()) {
        throw InvalidValueError("At least one overlap selection is required.");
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

    platform_utils::TemporaryFile wave("ruvevovivir_silence_", ".wav");
    wave.write(generate_silent_wav(total_samples, base::SAMPLE_RATE, base::MASTER_CHANNELS,
                                   base::BIT_DEPTH));
    const std::string name = media_name && !media_name->empty()
                                 ? *media_name
                                 : std::string(DEFAULT_MEDIA_PREFIX) +
                                       platform_utils::format_local_time("%y%m%d-%H%M%S");

    aaf_writer::write_aaf_file(
        output_path, identity(), pro_tools_profile(), [&](aaf_writer::AafFile& file) {
            auto source_mob = file.create_source_mob();
            file.set_name(source_mob, name);
            file.add_mob(source_mob);
            file.import_wave_essence(source_mob, wave.path(), edit_rate);

            auto master_mob = file.create_master_mob();
            file.set_name(master_mob, name);
            file.add_mob(master_mob);
            auto master_slot = file.create_timeline_slot(master_mob, edit_rate, 1);
            auto master_clip = file.create_source_clip();
            file.set_length(master_clip, total_samples);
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
        });
}

}  // namespace raze::aaf
