#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/video_meta.h"
#include "compare/alignment.h"
#include "compare/changes.h"
#include "pipeline/runner.h"

// The whole comparison of two versions of a cut, from two video paths to the
// change list and the files asked for, without a window.
namespace raze::pipeline {

// The track of the changes AAF.
inline constexpr const char* CHANGES_TRACK_NAME = "Picture Changes";

struct CompareConfig {
    std::string old_path;
    std::string new_path;
    std::optional<std::string> edl_path;  // a CMX 3600 EDL of the re-used material
    std::optional<std::string> aaf_path;  // the "Picture Changes" track
    bool timecode_track = false;          // the AAF's composition starts at NEW's timecode
};

struct CompareResults {
    base::VideoMeta old_meta;  // with the decoded lengths
    base::VideoMeta new_meta;
    compare::Alignment alignment;
    std::vector<compare::SegmentChange> changes;  // one per segment
    std::vector<std::string> files_written;       // the EDL, then the AAF, as asked
};

// Probes both videos (they must share a frame rate), decodes them at the same
// time, one thread each, keeping only a fingerprint per frame, aligns NEW to
// OLD and writes the files asked for. Progress and the cancel check are
// called on the calling thread only.
CompareResults run_compare(const CompareConfig& config, const ProgressFn& on_progress = {},
                           const CancelCheck& cancel_check = {});

// Writes the "Picture Changes" AAF of a finished comparison: one clip per
// segment of NEW, named by changes_clip_name.
void write_changes_aaf(const std::string& path, const CompareResults& results, bool timecode_track);

// The name of a re-used segment's clip, "from 01:00:04:10" (OLD's timecode
// of its first frame), or "NEW".
std::string changes_clip_name(const base::VideoMeta& old_meta, const compare::Segment& segment);

}  // namespace raze::pipeline
