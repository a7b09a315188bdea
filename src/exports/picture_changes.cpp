/*
 * Turns a finished comparison of two picture versions into text: a readable change list and an EDL
 * that re-cuts OLD into NEW. Positions arrive as frame counts from each picture's first frame, and
 * the start frame is added only when a timecode is printed, so an OLD position must go with OLD's
 * metadata and origin, a NEW one with NEW's. A segment without `old_start` is new material, and
 * both builders test for that before they read it. Out points are exclusive throughout.
 */
#include "exports/picture_changes.h"

#include <cstdint>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/timing.h"
#include "exports/edit_list.h"
#include "exports/edl.h"

namespace raze::exports {
namespace {

// Timecode of `frame` counted from the picture's first frame.
std::string timecode(const base::VideoMeta& meta, std::int64_t origin, std::int64_t frame)
{
    return base::frame_index_to_tc(origin + frame, meta.fps_string, meta.drop_frame);
}

std::string frames(std::int64_t count)
{
    return fmt::format("{} frame{}", count, count == 1 ? "" : "s");
}

}  // namespace

std::string change_words(const compare::SegmentChange& change)
{
    // Material with no source in OLD cannot have been moved or trimmed, so this test comes first
    // and returns. When both flags are set, the segment before wins.
    if (!change.segment.old_start) {
        if (change.extends_previous) return "new, extends the segment before";
        if (change.extends_next) return "new, extends the segment after";
        return "new";
    }
    if (change.unchanged()) return "unchanged";
    // The words keep this order. Moved, with 12 frames off the head and 1 off the tail, reads
    // "moved, head trimmed by 12 frames, tail trimmed by 1 frame".
    std::vector<std::string> words;
    if (change.moved) words.emplace_back("moved");
    if (change.head_trimmed > 0) words.push_back("head trimmed by " + frames(change.head_trimmed));
    if (change.tail_trimmed > 0) words.push_back("tail trimmed by " + frames(change.tail_trimmed));
    if (change.extended_head > 0) {
        words.push_back("extended at the head by " + frames(change.extended_head));
    }
    if (change.extended_tail > 0) {
        words.push_back("extended at the tail by " + frames(change.extended_tail));
    }
    return fmt::format("{}", fmt::join(words, ", "));
}

std::string change_list_text(const base::VideoMeta& old_meta, const base::VideoMeta& new_meta,
                             const std::vector<compare::SegmentChange>& changes,
                             const std::vector<compare::OldRange>& dropped)
{
    const std::int64_t old_origin = start_frame_index(old_meta);
    const std::int64_t new_origin = start_frame_index(new_meta);
    std::string out =
        fmt::format("NEW {} against OLD {}\n", clip_name(new_meta), clip_name(old_meta));
    for (const compare::SegmentChange& change : changes) {
        const compare::Segment& segment = change.segment;
        // OLD's out point is derived from the segment's length: an `old_start` of 100 and a length
        // of 50 print frames 100 and 150. New material gets an empty text, which is still padded
        // to its column below, so the last column stays aligned.
        const std::string from =
            segment.old_start
                ? fmt::format("from OLD {} {}", timecode(old_meta, old_origin, *segment.old_start),
                              timecode(old_meta, old_origin, *segment.old_start + segment.length()))
                : std::string();
        // The widths are minimums: a longer count pushes its line to the right and is not cut off.
        out += fmt::format("NEW {} {}  {:>12}  {:<34}  {}\n",
                           timecode(new_meta, new_origin, segment.new_start),
                           timecode(new_meta, new_origin, segment.new_end),
                           frames(segment.length()), from, change_words(change));
    }
    if (dropped.empty()) {
        out += "Nothing of OLD was dropped.\n";
    } else {
        out += "Dropped from OLD:\n";
        for (const compare::OldRange& range : dropped) {
            out +=
                fmt::format("OLD {} {}  {:>12}\n", timecode(old_meta, old_origin, range.old_start),
                            timecode(old_meta, old_origin, range.old_end),
                            frames(range.old_end - range.old_start));
        }
    }
    return out;
}

std::string change_edl_text(const base::VideoMeta& old_meta, const base::VideoMeta& new_meta,
                            const std::vector<compare::Segment>& segments)
{
    const std::int64_t old_origin = start_frame_index(old_meta);
    const std::int64_t new_origin = start_frame_index(new_meta);
    const std::string clip = clip_name(old_meta);
    std::string out = edl_header(picture_title(new_meta), new_meta.drop_frame);
    // Only re-used segments advance the number: re-used, new, re-used gives events 1 and 2 with a
    // comment between them, and the record timecodes leave a gap for the new part.
    int event = 0;
    for (const compare::Segment& segment : segments) {
        const std::string record_in = timecode(new_meta, new_origin, segment.new_start);
        const std::string record_out = timecode(new_meta, new_origin, segment.new_end);
        out += "\n";
        if (!segment.old_start) {
            out += "* NEW MATERIAL " + record_in + " " + record_out + "\n";
            continue;
        }
        // The transition length stays empty because a cut has none.
        out += edl_event_line(++event, EDL_REEL, "C", "",
                              timecode(old_meta, old_origin, *segment.old_start),
                              timecode(old_meta, old_origin, *segment.old_start + segment.length()),
                              record_in, record_out);
        out += "* FROM CLIP NAME: " + clip + "\n";
    }
    return out;
}

void write_change_edl(const std::string& path, const base::VideoMeta& old_meta,
                      const base::VideoMeta& new_meta,
                      const std::vector<compare::Segment>& segments)
{
    // The whole text is built before `write_export` is called, so an error while building it
    // leaves the path untouched.
    write_export(path, change_edl_text(old_meta, new_meta, segments));
}

}  // namespace raze::exports
