#pragma once

#include <string>
#include <vector>

#include "base/video_meta.h"
#include "compare/alignment.h"
#include "compare/changes.h"

// What changed between two versions of a cut, written for people and for
// conform tools: a readable change list and a CMX 3600 EDL.
namespace raze::exports {

// One line per segment of NEW: its timecodes (in and out, the out being the
// first frame after it, as in an EDL), where it came from in OLD and what
// happened to it; then OLD's dropped material. Timecodes count from each
// picture's start timecode.
std::string change_list_text(const base::VideoMeta& old_meta, const base::VideoMeta& new_meta,
                             const std::vector<compare::SegmentChange>& changes,
                             const std::vector<compare::OldRange>& dropped);

// What happened to one segment: "unchanged", "new", or a list such as
// "moved, head trimmed by 12 frames".
std::string change_words(const compare::SegmentChange& change);

// One cut event per re-used segment: source timecodes from OLD, record
// timecodes from NEW, the OLD picture as the clip. New material is a comment
// only, since no source holds it.
std::string change_edl_text(const base::VideoMeta& old_meta, const base::VideoMeta& new_meta,
                            const std::vector<compare::Segment>& segments);

void write_change_edl(const std::string& path, const base::VideoMeta& old_meta,
                      const base::VideoMeta& new_meta,
                      const std::vector<compare::Segment>& segments);

}  // namespace raze::exports
