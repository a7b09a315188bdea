#pragma once

#include <cstdint>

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

}  // namespace raze::aaf
