#pragma once

#include <string>
#include <string_view>

#include "base/frame_rate.h"
#include "base/video_meta.h"
#include "pipeline/runner.h"

// The corrections a run may be asked for (rate, drop-frame flag, start
// timecode, timecode track), applied to the probed record and checked against
// the rate they meet. The command line and the window refuse through these
// same rules, so both refuse the same requests with the same words.
namespace raze::pipeline {

// Why a picture at `rate` cannot count drop-frame timecode; empty when it can
// (29.97 and 59.94 fps only).
std::string drop_frame_problem(const base::FrameRate& rate);

// Why a run at `rate` cannot write a timecode track; empty when it can.
std::string timecode_track_problem(const base::FrameRate& rate);

// Why `text` is not a start timecode label at `rate` with the drop-frame
// flag, naming the nearest label that is; empty when it is one. Blank text
// asks for no correction and is accepted.
std::string start_tc_problem(std::string_view text, const base::FrameRate& rate, bool drop_frame);

// The request's corrections over the probed record. A probed drop-frame flag
// gives way at a rate that has no drop-frame counting; one asked for does
// not, and check_corrections refuses it.
void apply_corrections(const SpotConfig& config, base::VideoMeta& meta);

// Refuses, with an InvalidValueError naming what to change, a request that
// the corrected record `meta` cannot carry: drop-frame at a rate without it,
// a start timecode label the rate does not have, a timecode track asked for
// at a rate Pro Tools has no timecode for. `meta` has a rate label.
void check_corrections(const SpotConfig& config, const base::VideoMeta& meta);

// Whether the run writes a timecode track at `rate`, and the note for the
// user when the default leaves it out (empty otherwise).
bool writes_timecode_track(const SpotConfig& config, const base::FrameRate& rate);
std::string timecode_track_note(const SpotConfig& config, const base::FrameRate& rate);

}  // namespace raze::pipeline
