/*
 * Turns a list of edits into the text of an edit decision list and writes it to a file. edl_text
 * places the edits with edits_in_picture, walks the shots between them and appends one event per
 * shot, with source and record times equal. The walk relies on the edits being in picture order.
 */
#include "exports/edl.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include <fmt/format.h>

#include "base/timing.h"
#include "exports/edit_list.h"

namespace raze::exports {
std::string edl_header(std::string_view title, bool drop_frame)
{
    return "TITLE: " + std::string(title) + "\n" +
           (drop_frame ? "FCM: DROP FRAME\n" : "FCM: NON-DROP FRAME\n");
}

std::string edl_event_line(int event, std::string_view reel, std::string_view transition,
                           std::string_view length, std::string_view source_in,
                           std::string_view source_out, std::string_view record_in,
                           std::string_view record_out)
{
    // The widths pad but do not cut: event 7 prints as 007, while a reel name longer than 8
    // characters pushes the rest of the line to the right.
    return fmt::format("{:03}  {:<8} {:<5} {:<4} {:>3} {} {} {} {}\n", event, reel, "V", transition,
                       length, source_in, source_out, record_in, record_out);
}

std::string edl_text(const base::VideoMeta& meta, const std::vector<base::Edit>& edits)
{
    const std::vector<PlacedEdit> placed = edits_in_picture(meta, edits);
    const std::int64_t origin = start_frame_index(meta);
    const std::string clip = clip_name(meta);
    std::string out = edl_header(picture_title(meta), meta.drop_frame);

    int event = 0;
    // One event line from `from` up to `to` (exclusive), source as record.
    const auto line = [&](std::string_view transition, std::string_view length, std::int64_t from,
                          std::int64_t to) {
        // Picture frames count from 0, so the start timecode's index is added: with an origin of
        // 86400, frame 48 becomes index 86448.
        const std::string in =
            base::frame_index_to_tc(origin + from, meta.fps_string, meta.drop_frame);
        const std::string end =
            base::frame_index_to_tc(origin + to, meta.fps_string, meta.drop_frame);
        out += edl_event_line(event, EDL_REEL, transition, length, in, end, in, end);
    };

    // Shot k runs from edit k-1 (the picture's start for the first) to edit k
    // (its end for the last).
    for (std::size_t k = 0; k <= placed.size(); ++k) {
        // With 1000 frames and edits at 100 and 300, the shots are 0 to 100, 100 to 300 and 300 to
        // 1000.
        const std::int64_t from = k == 0 ? 0 : placed[k - 1].frame;
        const std::int64_t to = k == placed.size() ? meta.duration_frames : placed[k].frame;
        if (to <= from) {
            continue;  // no shot: a cut on the first frame, or two edits on one frame
        }
        // Counted after the skip, so the numbers stay consecutive, and before line(), which reads
        // the counter by reference.
        ++event;
        out += "\n";
        if (k > 0 && placed[k - 1].dissolve && placed[k - 1].length > 0) {
            // A dissolve takes two lines under one event number: a cut of zero length at its first
            // frame, then the dissolve itself. Its length is held to the shot's, so a 30-frame
            // dissolve with the next edit 20 frames later prints 020.
            line("C", "", from, from);
            line("D", fmt::format("{:03}", std::min(placed[k - 1].length, to - from)), from, to);
            out += "* FROM CLIP NAME: " + clip + "\n* TO CLIP NAME: " + clip + "\n";
        } else {
            line("C", "", from, to);
            out += "* FROM CLIP NAME: " + clip + "\n";
        }
    }
    return out;
}

void write_edl(const std::string& path, const base::VideoMeta& meta,
               const std::vector<base::Edit>& edits)
{
    write_export(path, edl_text(meta, edits));
}

}  // namespace raze::exports
