/*
 * Keeps a run's edit list together with the editor's corrections to it, and writes the list out
 * again on request. The detector's edits, the unticked start frames, the corrected edits and the
 * edits added by hand are stored separately, and rebuild() derives the rows and the candidates
 * from them. Corrections are keyed by the start frame as detected, not by where the edit stands
 * now, so they survive a new sensitivity. A change that calls rebuild() makes earlier row numbers
 * and references into the rows stale, which is why adding or moving an edit returns its new row.
 */
#include "pipeline/review.h"

#include <algorithm>
#include <utility>

#include "base/text.h"
#include "base/timing.h"
#include "errors/errors.h"

namespace raze::pipeline {
namespace {

// A cut has no length: start and end are both the first frame of the incoming picture.
base::Edit hard_cut(std::int64_t frame)
{
    return {frame, frame, "hard", std::nullopt};
}

// The cut that stands for a dissolve: at its middle frame, where the
// incoming picture takes over.
base::Edit as_cut(const base::Edit& dissolve)
{
    // Integer division rounds an odd length down: 10 to 21 becomes a cut at 10 + 11 / 2 = 15.
    return hard_cut(dissolve.start_frame + (dissolve.end_frame - dissolve.start_frame) / 2);
}

// The frames a row shows: a cut's last frame before and first after; a
// dissolve's first and last.
std::array<std::int64_t, 2> shown_frames(const base::Edit& edit)
{
    // A cut at 100 shows 99 and 100. A dissolve's end_frame is one past its last frame, hence the
    // - 1 below.
    if (edit.kind == "hard") return {edit.start_frame - 1, edit.start_frame};
    return {edit.start_frame, edit.end_frame - 1};
}

// The end counts as covered. Without that a cut, whose start equals its end, would not even cover
// its own frame.
bool covers(const base::Edit& edit, std::int64_t frame)
{
    return edit.start_frame <= frame && frame <= edit.end_frame;
}

// Edits that merely touch overlap too: a dissolve from 10 to 20 overlaps a cut at 20, but not one
// at 21.
bool overlaps(const base::Edit& a, const base::Edit& b)
{
    return a.start_frame <= b.end_frame && b.start_frame <= a.end_frame;
}

// Works on its own copy, so the caller's edit stays as it was; length and kind are kept.
base::Edit shifted(base::Edit edit, std::int64_t frames)
{
    edit.start_frame += frames;
    edit.end_frame += frames;
    return edit;
}

}  // namespace

// The frames come out rising and without repeats, because add skips a frame that lies outside the
// picture or is not past the last one taken. A cut at frame 1 gives 0 to 3. A dissolve from 100 to
// 101 asks for 98 to 100 and then 100 to 102, and 100 is listed once.
std::vector<std::int64_t> strip_frames(const base::Edit& edit, std::int64_t frames)
{
    std::vector<std::int64_t> shown;
    const auto add = [&](std::int64_t first, std::int64_t last) {
        for (std::int64_t f = first; f <= last; ++f) {
            if (f >= 0 && f < frames && (shown.empty() || f > shown.back())) shown.push_back(f);
        }
    };
    if (edit.kind == "hard") {
        add(edit.start_frame - 3, edit.start_frame + 2);
    } else {
        add(edit.start_frame - 2, edit.start_frame);
        add(edit.end_frame - 1, edit.end_frame + 1);
    }
    return shown;
}

// An edit added by hand counts only while ticked, since unticked it leaves the export as the
// detector had it. A detected one counts when unticked or when its edit differs from the one
// found.
bool ReviewRow::changed_by_hand() const
{
    if (!detected) return included;
    return !included || edit != *detected;
}

// start_index_ is read from the member results_, because the parameter has been moved from by
// then. This relies on results_ being declared before start_index_ in the class.
Review::Review(SpotConfig request, SpotResults results, std::shared_ptr<const PassCapture> capture)
    : request_(std::move(request)), results_(std::move(results)), capture_(std::move(capture)),
      start_index_(base::tc_to_frame_index(results_.meta.start_tc, results_.meta.fps_string,
                                           results_.meta.drop_frame))
{
    // The run's own edits, so that the list starts as the AAF on disk is,
    // with the scores that the trace gives them.
    std::vector<ScoredEdit> scored;
    if (can_change_sensitivity()) scored = capture_->trace.edits_at(sensitivity_);
    for (const base::Edit& edit : results_.edits) {
        const auto same = std::find_if(scored.begin(), scored.end(),
                                       [&](const ScoredEdit& s) { return s.edit == edit; });
        // An edit that the trace does not give in exactly the same form stays in the list, without
        // a score.
        detected_.push_back({edit, same != scored.end() ? same->score : std::nullopt});
    }
    rebuild();
}

bool Review::can_change_sensitivity() const
{
    return capture_ && capture_->trace.edits_at != nullptr;
}

// Only the detected edits are replaced. A correction whose edit is not found at this sensitivity
// stays stored, and applies again once an edit with the same start frame is found.
void Review::set_sensitivity(double sensitivity)
{
    if (!can_change_sensitivity()) {
        throw InvalidValueError("This run kept nothing to find its edits again from.");
    }
    sensitivity_ = sensitivity;
    detected_ = capture_->trace.edits_at(sensitivity);
    rebuild();
}

// Writes the tick to the row and to the store behind it, so the next rebuild() keeps it. No
// rebuild is needed here: a tick changes neither the order of the rows nor the candidates, so row
// numbers stay valid.
void Review::set_included(std::size_t row, bool included)
{
    ReviewRow& r = rows_.at(row);
    r.included = included;
    if (r.detected) {
        if (included) {
            // The key is the start as found; r.edit may have been moved or made a cut.
            unticked_.erase(r.detected->start_frame);
        } else {
            unticked_.insert(r.detected->start_frame);
        }
    } else {
        added_.at(r.edit.start_frame).included = included;
    }
}

// There is one correction per detected edit, so this replaces an earlier move by step(), and going
// back to the dissolve drops such a move as well.
void Review::set_as_cut(std::size_t row, bool cut)
{
    ReviewRow& r = rows_.at(row);
    if (!r.detected || r.detected->kind == "hard") {
        throw InvalidValueError("Only an edit found as a dissolve can be made a cut and back.");
    }
    if (cut) {
        corrected_[r.detected->start_frame] = as_cut(*r.detected);
    } else {
        corrected_.erase(r.detected->start_frame);
    }
    rebuild();
}

// Text of digits alone is a frame number; text with a colon or semicolon is a timecode, from which
// the picture's start is taken off. With a start of 01:00:00:00 at 25 frames per second,
// 01:00:02:00 gives 90050 - 90000 = 50. The result is not checked against the picture's length,
// and a timecode before the start gives a negative frame; add_cut() does the range check.
std::int64_t Review::frame_of(std::string_view text) const
{
    const std::string trimmed(base::trim(text));
    if (!trimmed.empty() &&
        std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        std::int64_t frame = 0;
        if (base::parse_integer(trimmed, frame) == base::NumberStatus::ok) return frame;
        throw InvalidValueError("There is no frame " + trimmed + ".");
    }
    if (trimmed.find_first_of(":;") == std::string::npos) {
        throw InvalidValueError("Type a frame number or a timecode such as " + timecode_of(0) +
                                ".");
    }
    return base::tc_to_frame_index(trimmed, results_.meta.fps_string, results_.meta.drop_frame) -
           start_index_;
}

std::size_t Review::add_cut(std::int64_t frame)
{
    const std::int64_t last = results_.meta.duration_frames - 1;
    // A cut needs a frame on both sides: a picture of 100 frames takes cuts at 1 to 99, and an
    // empty one takes none.
    if (frame < 1 || frame > last) {
        throw InvalidValueError("An edit goes between two frames of the picture: from " +
                                timecode_of(1) + " to " + timecode_of(last) + ".");
    }
    for (const ReviewRow& row : rows_) {
        // The place where a moved edit was found is barred too, because rebuild() leaves out an
        // added cut that overlaps a detected edit.
        if (covers(row.edit, frame) || (row.detected && covers(*row.detected, frame))) {
            throw InvalidValueError("There is already an edit at " + row.timecode + ".");
        }
    }
    Added added{hard_cut(frame), true, {}};
    const auto frames = shown_frames(added.edit);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        added.pictures[i].frame = frames[i];
        added.pictures[i].shown = frames[i];
        // The list can do without a picture (a video moved away since the
        // run); the edit is what counts.
        try {
            added.pictures[i].picture =
                std::make_shared<const Thumbnail>(decode_thumbnail(results_.meta.path, frames[i]));
        } catch (const Error&) {
        }
    }
    return add(std::move(added));
}

// The edit is copied before the move because it is needed afterwards to find the row, whose place
// is known only once rebuild() has sorted the list.
std::size_t Review::add(Added added)
{
    const base::Edit edit = added.edit;
    added_[edit.start_frame] = std::move(added);
    rebuild();
    return row_of(edit, false);
}

// The flag tells a detected edit from an equal one added by hand. Returns the number of rows when
// nothing matches.
std::size_t Review::row_of(const base::Edit& edit, bool detected) const
{
    const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const ReviewRow& r) {
        return r.detected.has_value() == detected && r.edit == edit;
    });
    return static_cast<std::size_t>(row - rows_.begin());
}

// The edit is copied, since add() rebuilds candidates_. The candidate then leaves that list,
// because the new row covers it.
std::size_t Review::make_edit(std::size_t candidate)
{
    const base::Edit edit = candidates_.at(candidate).candidate.edit;
    return add({edit, true, kept_pictures(edit)});
}

std::size_t Review::step(std::size_t row, std::int64_t frames)
{
    const ReviewRow& r = rows_.at(row);
    const base::Edit moved = shifted(r.edit, frames);
    // At least one frame must remain before the edit, and its end may not pass the picture's last
    // frame.
    if (moved.start_frame < 1 || moved.end_frame > results_.meta.duration_frames - 1) {
        throw InvalidValueError("An edit goes between two frames of the picture.");
    }
    for (std::size_t other = 0; other < rows_.size(); ++other) {
        // The row itself is left out, or a dissolve moved by less than its length would be stopped
        // by its own old place.
        if (other != row && overlaps(rows_[other].edit, moved)) {
            throw InvalidValueError("The edit would reach the one at " + rows_[other].timecode +
                                    ".");
        }
    }
    if (r.detected) {
        // Copied because rebuild() clears the rows that r refers to.
        const base::Edit detected = *r.detected;
        if (moved == detected) {
            // Back where it was found, the edit needs no correction and no longer counts as
            // changed by hand.
            corrected_.erase(detected.start_frame);
        } else {
            corrected_[detected.start_frame] = moved;
        }
        rebuild();
        return row_of(moved, true);
    }
    // The start frame is the key, so the entry is taken out and stored again under the new one,
    // with its tick kept.
    Added added = std::move(added_.at(r.edit.start_frame));
    added_.erase(r.edit.start_frame);
    added.edit = moved;
    added.pictures = kept_pictures(moved);
    return add(std::move(added));
}

std::vector<base::Edit> Review::corrected_edits() const
{
    std::vector<base::Edit> edits;
    for (const ReviewRow& row : rows_) {
        if (row.included) edits.push_back(row.edit);
    }
    return edits;
}

int Review::changed_by_hand() const
{
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(),
                                          [](const ReviewRow& r) { return r.changed_by_hand(); }));
}

SpotResults Review::export_again() const
{
    return write_again(request_, results_, corrected_edits());
}

// Derives everything afresh from the stored edits and corrections, so it must run after each
// change to them that affects more than a tick.
void Review::rebuild()
{
    rows_.clear();
    for (const ScoredEdit& found : detected_) {
        ReviewRow row;
        row.detected = found.edit;
        const auto corrected = corrected_.find(found.edit.start_frame);
        row.edit = corrected != corrected_.end() ? corrected->second : found.edit;
        row.included = !unticked_.contains(found.edit.start_frame);
        row.score = found.score;
        row.pictures = kept_pictures(row.edit);
        rows_.push_back(std::move(row));
    }
    // A cut added by hand where the detector now finds an edit itself (at
    // another sensitivity) is that edit.
    for (const auto& [frame, added] : added_) {
        // The test uses the place where the detector found the edit, even if that edit is now
        // moved or unticked. The added edit is only left out of the rows; it stays in added_ and
        // returns at a sensitivity that does not find it.
        const bool found =
            std::any_of(detected_.begin(), detected_.end(),
                        [&](const ScoredEdit& s) { return overlaps(s.edit, added.edit); });
        if (found) continue;
        ReviewRow row;
        row.edit = added.edit;
        row.included = added.included;
        row.pictures = added.pictures;
        rows_.push_back(std::move(row));
    }
    // Export order depends on this sort. With equal starts, detected edits stay ahead of added
    // ones.
    std::stable_sort(rows_.begin(), rows_.end(), [](const ReviewRow& a, const ReviewRow& b) {
        return a.edit.start_frame < b.edit.start_frame;
    });
    for (ReviewRow& row : rows_) row.timecode = timecode_of(row.edit.start_frame);

    // Candidates next to an edit of the list are that edit's own evidence.
    candidates_.clear();
    for (const Candidate& candidate : results_.candidates) {
        // Widened by one frame on each side: a candidate cut at 50 reaches from 49 to 51, so an
        // edit at 51 hides it and one at 52 does not.
        const base::Edit around = {candidate.edit.start_frame - 1, candidate.edit.end_frame + 1,
                                   candidate.edit.kind, std::nullopt};
        const bool listed = std::any_of(rows_.begin(), rows_.end(), [&](const ReviewRow& r) {
            // The found place counts as well, so that moving an edit does not bring up its old
            // place as a candidate.
            return overlaps(r.edit, around) || (r.detected && overlaps(*r.detected, around));
        });
        if (listed) continue;
        candidates_.push_back(
            {candidate, timecode_of(candidate.edit.start_frame), kept_pictures(candidate.edit)});
    }
}

std::string Review::timecode_of(std::int64_t frame) const
{
    return base::frame_index_to_tc(start_index_ + frame, results_.meta.fps_string,
                                   results_.meta.drop_frame);
}

// Without a capture or a matching thumbnail, the picture is null and shown equals the frame asked
// for.
RowPicture Review::kept_picture(std::int64_t frame) const
{
    RowPicture picture{frame, frame, nullptr};
    if (!capture_) return picture;
    // The pictures are kept by decoded frame; where the frames were placed
    // on a grid, the frame shown at a position is the last placed at or
    // before it.
    const auto& grid = capture_->grid;
    std::int64_t decoded = frame;
    if (!grid.empty()) {
        // The last grid entry is kept out of the search, so it is never the answer. With a grid of
        // 0, 2, 3, 5, frame 4 gives decoded frame 2, which was placed at 3. The grid must not be
        // empty here because of end() - 1.
        decoded = std::upper_bound(grid.begin(), grid.end() - 1, frame) - grid.begin() - 1;
    }
    if (const auto found = capture_->thumbnails.find(decoded)) {
        // The thumbnail found carries a decoded frame number, which the grid turns back into a
        // position in the picture.
        picture.shown = grid.empty() ? found->frame : grid[static_cast<std::size_t>(found->frame)];
        picture.picture = found->picture;
    }
    return picture;
}

std::array<RowPicture, 2> Review::kept_pictures(const base::Edit& edit) const
{
    const auto frames = shown_frames(edit);
    return {kept_picture(frames[0]), kept_picture(frames[1])};
}

}  // namespace raze::pipeline
