#pragma once

#include <cstdint>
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

// One clip of a named track: picture frames [start_frame, end_frame), shown
// in Pro Tools under `name`.
struct NamedClip {
    std::int64_t start_frame = 0;
    std::int64_t end_frame = 0;
    std::string name;
};

// An AAF of one track, `track_label`, on the picture's silent master: each
// clip lies at its frames and plays a master clip of its own name, so the
// name shows on the clip in the session; frames no clip covers stay empty.
// Clips must be in picture order and not overlap (InvalidValueError
// otherwise, before any file is made). `timecode_track` as for write_aaf.
void write_named_track_aaf(const std::string& output_path, const base::VideoMeta& meta,
                           std::string_view track_label, const std::vector<NamedClip>& clips,
                           bool timecode_track = false);

}  // namespace raze::aaf
