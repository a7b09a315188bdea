#pragma once

#include <string>
#include <vector>

#include "base/edit.h"
#include "base/video_meta.h"

// The edits as markers in a Standard MIDI File, which Pro Tools imports as
// memory locations.
namespace raze::exports {

// 120 quarter notes a minute at 24000 ticks a quarter note: one tick is one
// sample at 48 kHz, so markers fall on the samples where the AAF's edits fall.
inline constexpr int MARKER_TEMPO_US_PER_QUARTER = 500000;
inline constexpr int MARKER_TICKS_PER_QUARTER = 24000;

// SMF format 1 with one track, the tempo track: the picture's title as track
// name, an SMPTE offset holding the start timecode, the tempo, and a marker
// at every edit inside the picture, "Cut 12" or "Dissolve 3 (24 fr)",
// numbered by position in the edit list (cuts and dissolves counted
// together), on the 48 kHz sample of the edit's first frame (half a sample at
// most from its exact time).
std::string midi_markers_bytes(const base::VideoMeta& meta, const std::vector<base::Edit>& edits);

void write_midi_markers(const std::string& path, const base::VideoMeta& meta,
                        const std::vector<base::Edit>& edits);

}  // namespace raze::exports
