#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/edit.h"
#include "base/video_meta.h"
#include "errors/errors.h"
#include "pipeline/candidates.h"

// The whole spotting job, from a video path to a written AAF, without a window.
namespace raze::pipeline {

// "Start at picture timecode": whether the composition also carries a
// timecode track that starts at the (corrected) start timecode.
enum class TimecodeTrack {
    off,
    on,             // asked for: refused at a rate Pro Tools has no timecode for
    where_possible  // the command line's default: left out, with a note, at such a rate
};

struct SpotConfig {
    std::string video_path;
    std::string output_path;
    std::vector<int> overlap_selections;
    std::optional<std::string> fps_string;  // corrections of the probed values
    std::optional<bool> drop_frame;
    std::optional<std::string> start_tc;
    TimecodeTrack timecode_track = TimecodeTrack::off;
    bool write_edl = false;      // the exports, beside the AAF with its stem:
    bool write_markers = false;  // NAME.edl and NAME_markers.mid
};

struct SpotResults {
    base::VideoMeta meta;  // with the decoded length when the probe's was wrong
    std::vector<base::Edit> edits;
    std::string output_path;
    std::vector<std::string> track_names;  // the guide tracks, never the timecode track
    // For the user: the picture's length is not what its file claims, its
    // frames were placed by their time, or the default timecode track was
    // left out.
    std::string note;
    std::vector<std::string> files_written;   // the AAF, then the EDL and markers asked for
    std::vector<std::string> files_replaced;  // those of files_written that replaced a file
    // For the user whatever else is shown: the picture ends before its file
    // says, so the guides may lack its end.
    std::vector<std::string> warnings;
    // Where the detection most likely missed an edit, strongest first; never
    // written.
    std::vector<Candidate> candidates;
};

using CancelledError = raze::CancelledError;
using ProgressFn = std::function<void(const std::string& label, int percent)>;
using CancelCheck = std::function<bool()>;

struct PassCapture;

// With `capture`, the decoding pass also keeps in it what a review of the
// edits needs (see review.h); the run and its AAF are the same either way.
SpotResults run_pipeline(const SpotConfig& config, const ProgressFn& on_progress = {},
                         const CancelCheck& cancel_check = {}, PassCapture* capture = nullptr);

// Writes the outputs of a finished run again as the run wrote them (the AAF,
// and the EDL and markers when asked), from `edits` in place of the edits it
// found, without decoding; returns the results as written.
SpotResults write_again(const SpotConfig& config, SpotResults results,
                        std::vector<base::Edit> edits);

// The files a run of `config` writes, the AAF first, then the EDL and the
// markers when asked for.
std::vector<std::string> output_files(const SpotConfig& config);

std::vector<std::string> tracks_for_selections(const std::vector<int>& overlap_selections);

std::string default_output_path(const std::string& video_path,
                                const std::vector<int>& overlap_selections);

}  // namespace raze::pipeline
