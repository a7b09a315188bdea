#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/edit.h"
#include "pipeline/pass_capture.h"
#include "pipeline/runner.h"
#include "pipeline/thumbnails.h"

// Reviewing a run's edits: the list as the editor sees it, the editor's
// corrections, and writing the AAF again from the corrected list without
// decoding the picture again.
namespace raze::pipeline {

// A picture shown for a frame: the kept picture that stands for it (see
// ThumbnailStore), which may be of an earlier frame that looks like it.
struct RowPicture {
    std::int64_t frame = 0;  // the frame it stands for
    std::int64_t shown = 0;  // the frame it was taken from
    std::shared_ptr<const Thumbnail> picture;
};

// One edit of the review.
struct ReviewRow {
    base::Edit edit;                     // as it will be written
    std::optional<base::Edit> detected;  // as the detector found it; none when added by hand
    bool included = true;                // unticked edits are left out of the AAF
    std::optional<double> score;         // how sure the detector was (ScoredEdit)
    std::string timecode;                // record timecode of the edit's first frame
    // A cut's last frame before and first frame after; a dissolve's first
    // and last frame. Empty pictures when none could be had.
    std::array<RowPicture, 2> pictures;

    bool is_dissolve() const { return edit.kind != "hard"; }
    // Whether the editor's hand made this row differ from the detector's edit.
    bool changed_by_hand() const;
};

// A place where the detector most likely missed an edit, as the review
// lists it under "Worth a look".
struct CandidateRow {
    Candidate candidate;
    std::string timecode;                // record timecode of its first frame
    std::array<RowPicture, 2> pictures;  // as ReviewRow::pictures for the edit it would be
};

// The frames a strip around `edit` shows, within a picture of `frames`
// frames: for a cut the 3 before and the 3 after it; for a dissolve the 2
// frames before it and its first, its last and the 2 after it (the
// handles' ends).
std::vector<std::int64_t> strip_frames(const base::Edit& edit, std::int64_t frames);

class Review {
public:
    // The request and the results of a run; `capture` as its pass left it,
    // or none (then there are no pictures and no sensitivity).
    // InvalidValueError or LookupError when the results' start timecode or
    // frame rate cannot be read.
    Review(SpotConfig request, SpotResults results, std::shared_ptr<const PassCapture> capture);

    const std::vector<ReviewRow>& rows() const { return rows_; }
    const SpotResults& results() const { return results_; }
    const std::shared_ptr<const PassCapture>& capture() const { return capture_; }

    // Finds the edits again at `sensitivity` from what the pass kept; the
    // editor's corrections stay with the edits they were made to.
    bool can_change_sensitivity() const;
    double sensitivity() const { return sensitivity_; }
    void set_sensitivity(double sensitivity);

    void set_included(std::size_t row, bool included);
    // A detected dissolve written as a hard cut at its middle frame, or as
    // the dissolve again. InvalidValueError for a row that was not detected
    // as a dissolve.
    void set_as_cut(std::size_t row, bool as_cut);

    // The frame that the editor means by `text`: a frame number counted from
    // the first frame of the picture, or a record timecode. InvalidValueError
    // for anything else.
    std::int64_t frame_of(std::string_view text) const;
    // Adds a hard cut at `frame` (its pictures decoded from the video) and
    // returns its row. InvalidValueError when the frame lies outside the
    // picture or on an edit already in the list.
    std::size_t add_cut(std::int64_t frame);

    // The run's candidates that no edit of the list covers, strongest first.
    const std::vector<CandidateRow>& candidates() const { return candidates_; }
    // Makes candidate `candidate` an edit of the list, as one added by hand,
    // and returns its row.
    std::size_t make_edit(std::size_t candidate);
    // Moves the edit of row `row` by `frames` (negative: earlier), as a
    // correction by hand, and returns its row afterwards. InvalidValueError
    // when it would leave the picture or reach the next edit.
    std::size_t step(std::size_t row, std::int64_t frames);

    // The edits that an export writes: the ticked rows in picture order.
    std::vector<base::Edit> corrected_edits() const;
    int changed_by_hand() const;

    // Writes the AAF of the run again, from the corrected edits (write_again);
    // returns the results as written. Errors of the writer pass unchanged.
    SpotResults export_again() const;

private:
    struct Added {
        base::Edit edit;
        bool included = true;
        std::array<RowPicture, 2> pictures;
    };

    // Adds `added` to the list and returns its row.
    std::size_t add(Added added);
    std::size_t row_of(const base::Edit& edit, bool detected) const;

    void rebuild();
    std::string timecode_of(std::int64_t frame) const;
    RowPicture kept_picture(std::int64_t frame) const;
    std::array<RowPicture, 2> kept_pictures(const base::Edit& edit) const;

    SpotConfig request_;
    SpotResults results_;
    std::shared_ptr<const PassCapture> capture_;
    std::int64_t start_index_ = 0;  // the picture's first frame as a timecode frame index
    double sensitivity_ = 1.0;
    std::vector<ScoredEdit> detected_;  // at sensitivity_
    std::set<std::int64_t> unticked_;   // start frames of detected edits left out
    // Detected edits written otherwise (a dissolve made a cut, an edit
    // moved), by the start frame found.
    std::map<std::int64_t, base::Edit> corrected_;
    std::map<std::int64_t, Added> added_;  // edits added by hand, by start frame
    std::vector<ReviewRow> rows_;
    std::vector<CandidateRow> candidates_;
};

}  // namespace raze::pipeline
