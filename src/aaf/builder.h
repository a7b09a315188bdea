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

// With `timecode_track` the composition also carries a primary timecode
// slot named "Timecode" that starts at meta.start_tc. InvalidValueError for
// an empty selection or a picture with no length, before any file is made.
void write_aaf(const std::string& output_path, const base::VideoMeta& meta,
               const std::vector<base::Edit>& edits, const std::vector<int>& overlap_selections,
               const std::optional<std::string>& media_name = std::nullopt,
               bool timecode_track = false);

}  // namespace raze::aaf
