#pragma once

#include <iosfwd>

#include "entry/command_line.h"

// `raze-dudodov spot`: the runs of a batch one after the other.
namespace raze::entry {

// First refuses, with USAGE_ERROR and nothing written, a batch in which a
// video cannot take the corrections asked for (drop-frame at its rate, a start
// timecode label its rate does not have, a timecode track at 15 fps). Then
// runs every job, each to its end whatever became of the ones before. Writes
// progress (unless quiet; a bar when `terminal`) and each failure, naming its
// video, to `err`; to `out` either the files written (unless quiet; those that
// existed before the run marked "(replaced)") or, with json, one object per
// video: path, rate label, drop-frame flag, frames, start timecode, edits
// (frame, kind, length), tracks, files written and the run's note when it has
// one, or path and error for a video that failed. The note goes to `err` as
// well, unless quiet. Returns 0 when every video succeeded, 1 otherwise.
int run_spot(const SpotRequest& request, bool terminal, std::ostream& out, std::ostream& err);

}  // namespace raze::entry
