#pragma once

#include <cstdint>
#include <string_view>

#include "aaf/ab_regions.h"
#include "aaf_writer/aaf_writer.h"
#include "base/rational.h"

// The builder's steps, for its tests.
namespace raze::aaf {

// The edit rate of every slot and of the essence: 48000/1.
base::Rational _audio_rate();

// One track's Sound Sequence in `file`: its Length the sum of the regions'
// lengths, a Filler per gap and a SourceClip per clip (StartTime 0, playing
// slot `master_slot_id` of `master_mob`), in region order.
aaf_writer::Component _make_sequence(aaf_writer::AafFile& file, const RegionList& regions,
                                     aaf_writer::Mob master_mob, std::uint32_t master_slot_id);

// A MasterMob named `name`, added to the file, whose slot 1 plays `length`
// samples of slot 1 of `source_mob` from its start.
aaf_writer::Mob _make_master_mob(aaf_writer::AafFile& file, aaf_writer::Mob source_mob,
                                 std::string_view name, std::int64_t length);

}  // namespace raze::aaf
