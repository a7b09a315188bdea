#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aaf/ab_regions.h"
#include "aaf_writer/aaf_writer.h"
#include "config/config.h"
#include "pipeline/cut_detect.h"
#include "pipeline/video_meta.h"

// Writes the guide-track AAF: one embedded silent master and one composition
// with an A/B track pair per overlap size.
namespace raze::aaf {

// "Edit Points Only A" for size 0, "Spots - 2 Frame Overlap B" otherwise.
std::string track_name(int overlap_frames, std::string_view ab);

// The edit rate of every slot and of the essence: 48000/1.
config::Rational _audio_rate();

// One track's Sound Sequence in `file`: its Length the sum of the regions'
// lengths, a Filler per gap and a SourceClip per clip (StartTime 0, playing
// slot `master_slot_id` of `master_mob`), in region order.
aaf_writer::Component _make_sequence(aaf_writer::AafFile& file, const RegionList& regions,
                                     aaf_writer::Mob master_mob, std::uint32_t master_slot_id);

void write_aaf(const std::string& output_path, const pipeline::VideoMeta& meta,
               const std::vector<pipeline::Edit>& edits, const std::vector<int>& overlap_selections,
               const std::optional<std::string>& media_name = std::nullopt);

}  // namespace raze::aaf
