#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/edit.h"
#include "base/video_meta.h"

// The picture's shots as a CMX 3600 edit decision list.
namespace raze::exports {

// "AX": an auxiliary source, the usual reel for material that has no tape.
inline constexpr std::string_view EDL_REEL = "AX";

// Title line, frame-code mode line, then one event per shot on track V from
// reel "AX", each followed by its clip-name comment. The source is the picture
// itself, so source timecodes equal record timecodes, which count from the
// picture's start timecode (";" before the frames in drop-frame). A shot that
// opens with a dissolve is the two-line form: a zero-length cut to the
// outgoing shot where the dissolve starts, then "D nnn" to the incoming shot.
std::string edl_text(const base::VideoMeta& meta, const std::vector<base::Edit>& edits);

// The pieces every EDL we write is made of: the title and frame-code mode
// lines, and one event line on track V from `reel` (columns as CMX 3600 sets
// them; event numbers and lengths past 999 widen their columns rather than
// wrap).
std::string edl_header(std::string_view title, bool drop_frame);
std::string edl_event_line(int event, std::string_view reel, std::string_view transition,
                           std::string_view length, std::string_view source_in,
                           std::string_view source_out, std::string_view record_in,
                           std::string_view record_out);

void write_edl(const std::string& path, const base::VideoMeta& meta,
               const std::vector<base::Edit>& edits);

}  // namespace raze::exports
