#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/edit.h"
#include "base/video_meta.h"

// What the EDL and the marker file share: the edits as they fall in the
// picture, the picture's names, and the writing of a finished file.
namespace raze::exports {

struct PlacedEdit {
    int number = 0;           // 1-based position in the edit list
    std::int64_t frame = 0;   // first frame of the edit, from the picture's start
    std::int64_t length = 0;  // frames of a dissolve, up to the picture's end
    bool dissolve = false;
};

// The edits that start inside the picture (0 up to meta.duration_frames), in
// the order given, which is picture order as detect_cuts returns it. Edits at
// or past the end, as after a corrected frame rate, are left out, as the AAF
// leaves them out.
std::vector<PlacedEdit> edits_in_picture(const base::VideoMeta& meta,
                                         const std::vector<base::Edit>& edits);

// The first frame of the picture as a frame index of its timecode.
std::int64_t start_frame_index(const base::VideoMeta& meta);

// The video's file name, and the same without its extension, on one line:
// control characters (a newline in a file name) become spaces.
std::string clip_name(const base::VideoMeta& meta);
std::string picture_title(const base::VideoMeta& meta);

// Writes `bytes` to the file at `path` (UTF-8), replacing it; IoError naming
// the file and the cause when it cannot.
void write_export(const std::string& path, std::string_view bytes);

}  // namespace raze::exports
