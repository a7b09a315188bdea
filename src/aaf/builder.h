#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/edit.h"
#include "base/video_meta.h"

// Writes the guide-track AAF: one embedded silent master and one composition
// with an A/B track pair per overlap size.
namespace raze::aaf {

// "Edit Points Only A" for size 0, "Spots - 2 Frame Overlap B" otherwise.
std::string track_name(int overlap_frames, std::string_view ab);

// Every clip plays the silent master from its first sample, so the master is
// as long as the longest clip of any track (the whole picture when there is
// no edit), while the tracks span the whole picture. The master goes through
// a temporary WAVE file written in blocks, so memory does not grow with it.
// With `timecode_track` the composition also carries a primary timecode
// slot named "Timecode" that starts at meta.start_tc. InvalidValueError for
// an empty selection or a picture with no length, before any file is made.
void write_aaf(const std::string& output_path, const base::VideoMeta& meta,
               const std::vector<base::Edit>& edits, const std::vector<int>& overlap_selections,
               const std::optional<std::string>& media_name = std::nullopt,
               bool timecode_track = false);

}  // namespace raze::aaf
