#pragma once

#include <string>
#include <vector>

#include "base/edit.h"
#include "base/video_meta.h"

// The picture's shots as a CMX 3600 edit decision list.
namespace raze::exports {

// Title line, frame-code mode line, then one event per shot on track V from
// reel "AX", each followed by its clip-name comment. The source is the picture
// itself, so source timecodes equal record timecodes, which count from the
// picture's start timecode (";" before the frames in drop-frame). A shot that
// opens with a dissolve is the two-line form: a zero-length cut to the
// outgoing shot where the dissolve starts, then "D nnn" to the incoming shot.
std::string edl_text(const base::VideoMeta& meta, const std::vector<base::Edit>& edits);

void write_edl(const std::string& path, const base::VideoMeta& meta,
               const std::vector<base::Edit>& edits);

}  // namespace raze::exports
