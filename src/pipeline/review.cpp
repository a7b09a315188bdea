#include "pipeline/review.h"

#include <algorithm>
#include <utility>

#include "base/text.h"
#include "base/timing.h"
#include "errors/errors.h"

namespace raze::pipeline {
namespace {

base::Edit hard_cut(std::int64_t frame)
{
    return {frame, frame, "hard", std::nullopt};
}

// The cut that stands for a dissolve: at its middle frame, where the
// incoming picture takes over.
base::Edit as_cut(const base::Edit& dissolve)
{
    return hard_cut(dissolve.start_frame + (dissolve.end_frame - dissolve.start_frame) / 2);
}

// The frames a row shows: a cut's last frame before and first after; a
// dissolve's first and last.
std::array<std::int64_t, 2> shown_frames(const base::Edit& edit)
{
    if (edit.kind == "hard") return {edit.start_frame - 1, edit.start_frame};
    return {edit.start_frame, edit.end_frame - 1};
}

bool covers(const base::Edit& edit, std::int64_t frame)
{
    return edit.start_frame <= frame && frame <= edit.end_frame;
}

}  // namespace

bool ReviewRow::changed_by_hand() const
{
    if (!detected) return included;
    return !included || edit != *detected;
}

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
        detected_.push_back({edit, same != scored.end() ? same->score : std::nullopt});
    }
    rebuild();
}

bool Review::can_change_sensitivity() const
{
    return capture_ && capture_->trace.edits_at != nullptr;
}

void Review::set_sensitivity(double sensitivity)
{
    if (!can_change_sensitivity()) {
        throw InvalidValueError("This run kept nothing to find its edits again from.");
    }
    sensitivity_ = sensitivity;
    detected_ = capture_->trace.edits_at(sensitivity);
    rebuild();
}

void Review::set_included(std::size_t row, bool included)
{
    ReviewRow& r = rows_.at(row);
    r.included = included;
    if (r.detected) {
        if (included) {
            unticked_.erase(r.detected->start_frame);
        } else {
            unticked_.insert(r.detected->start_frame);
        }
    } else {
        added_.at(r.edit.start_frame).included = included;
    }
}

void Review::set_as_cut(std::size_t row, bool cut)
{
    ReviewRow& r = rows_.at(row);
    if (!r.detected || r.detected->kind == "hard") {
        throw InvalidValueError("Only an edit found as a dissolve can be made a cut and back.");
    }
    if (cut) {
        as_cuts_.insert(r.detected->start_frame);
        r.edit = as_cut(*r.detected);
    } else {
        as_cuts_.erase(r.detected->start_frame);
        r.edit = *r.detected;
    }
    r.timecode = timecode_of(r.edit.start_frame);
    r.pictures = kept_pictures(r.edit);
}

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
    if (frame < 1 || frame > last) {
        throw InvalidValueError("An edit goes between two frames of the picture: from " +
                                timecode_of(1) + " to " + timecode_of(last) + ".");
    }
    for (const ReviewRow& row : rows_) {
        if (covers(row.edit, frame) || (row.detected && covers(*row.detected, frame))) {
            throw InvalidValueError("There is already an edit at " + row.timecode + ".");
        }
    }
    Added added;
    const auto frames = shown_frames(hard_cut(frame));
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
    added_[frame] = std::move(added);
    rebuild();
    const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const ReviewRow& r) {
        return !r.detected && r.edit.start_frame == frame;
    });
    return static_cast<std::size_t>(row - rows_.begin());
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

void Review::rebuild()
{
    rows_.clear();
    for (const ScoredEdit& found : detected_) {
        ReviewRow row;
        row.detected = found.edit;
        row.edit = as_cuts_.contains(found.edit.start_frame) && found.edit.kind != "hard"
                       ? as_cut(found.edit)
                       : found.edit;
        row.included = !unticked_.contains(found.edit.start_frame);
        row.score = found.score;
        row.pictures = kept_pictures(row.edit);
        rows_.push_back(std::move(row));
    }
    // A cut added by hand where the detector now finds an edit itself (at
    // another sensitivity) is that edit.
    for (const auto& [frame, added] : added_) {
        const bool found = std::any_of(detected_.begin(), detected_.end(),
                                       [&](const ScoredEdit& s) { return covers(s.edit, frame); });
        if (found) continue;
        ReviewRow row;
        row.edit = hard_cut(frame);
        row.included = added.included;
        row.pictures = added.pictures;
        rows_.push_back(std::move(row));
    }
    std::stable_sort(rows_.begin(), rows_.end(), [](const ReviewRow& a, const ReviewRow& b) {
        return a.edit.start_frame < b.edit.start_frame;
    });
    for (ReviewRow& row : rows_) row.timecode = timecode_of(row.edit.start_frame);
}

std::string Review::timecode_of(std::int64_t frame) const
{
    return base::frame_index_to_tc(start_index_ + frame, results_.meta.fps_string,
                                   results_.meta.drop_frame);
}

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
        decoded = std::upper_bound(grid.begin(), grid.end() - 1, frame) - grid.begin() - 1;
    }
    if (const auto found = capture_->thumbnails.find(decoded)) {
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
