#include "aaf/ab_regions.h"

#include <algorithm>

#include "base/frame_rate.h"
#include "base/wide_math.h"
#include "errors/errors.h"

namespace raze::aaf {
namespace {

struct Span {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

// The midpoint of two sample positions, an exact half going to the even
// neighbour like every other rounding of positions.
std::int64_t midpoint(std::int64_t a, std::int64_t b)
{
    using base::wide::Int128;
    return static_cast<std::int64_t>(base::wide::div_round_half_even(Int128{a} + b, 2));
}

// One track's clips as regions that tile [0, total_samples): gaps fill what
// no clip covers. Two clips of one track overlap when the shot between them
// is shorter than the handles reaching into it; they then meet at the
// midpoint of the span they share, so each gives up the same amount of
// handle and the regions can still be laid end to end.
RegionList _to_regions(std::vector<Span> clips, std::int64_t total_samples)
{
    std::sort(clips.begin(), clips.end(), [](const Span& a, const Span& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    RegionList regions;
    std::int64_t cursor = 0;
    for (const Span& clip : clips) {
        std::int64_t start = clip.start;
        if (start > cursor) {
            regions.push_back({cursor, start, true});
        } else if (start < cursor) {
            // The previous region is a clip: a gap always ends where a clip starts.
            Region& previous = regions.back();
            start = std::max(previous.start, std::min(midpoint(start, cursor), clip.end));
            previous.end = start;
        }
        cursor = std::max(start, clip.end);
        regions.push_back({start, cursor, false});
    }
    if (cursor < total_samples) {
        regions.push_back({cursor, total_samples, true});
    }
    return regions;
}

}  // namespace

std::pair<RegionList, RegionList> _build_ab_regions(const std::vector<base::Edit>& edits,
                                                    std::int64_t total_samples, int overlap_frames,
                                                    std::string_view fps_string,
                                                    bool /*drop_frame*/)
{
    const auto rate = base::FrameRate::from_label(fps_string);
    const std::int64_t h = rate.to_samples(base::Rational(overlap_frames, 2));
    if (overlap_frames < 0) {
        throw InvalidValueError("The overlap cannot be a negative number of frames.");
    }
    if (total_samples < 0) {
        throw InvalidValueError("The picture has a negative length.");
    }
    const auto s = [&](std::int64_t frame) { return rate.to_samples(frame); };

    // Shot i runs from edit i-1 to edit i, the first from 0 and the last to
    // the end. Across a hard cut both clips reach h past the cut; across a
    // dissolve each covers the whole dissolve. The clamps are written so that
    // no sum can overflow.
    std::vector<Span> shots(edits.size() + 1);
    shots.back().end = total_samples;
    for (std::size_t j = 0; j < edits.size(); ++j) {
        const base::Edit& edit = edits[j];
        if (edit.kind == "hard") {
            shots[j].end = std::min(s(edit.start_frame), total_samples - h) + h;
            shots[j + 1].start = std::max(s(edit.end_frame), h) - h;
        } else {
            shots[j].end = std::min(s(edit.end_frame), total_samples);
            shots[j + 1].start = std::max(s(edit.start_frame), std::int64_t{0});
        }
    }

    // Edits past the end of the picture (after a corrected frame rate, say)
    // would put clips outside it: a shot whose clip starts at or after the end
    // gets none, and every other position is kept inside the picture.
    std::vector<Span> a_clips, b_clips;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        if (i > 0 && shots[i].start >= total_samples) {
            continue;
        }
        const Span clip{std::clamp(shots[i].start, std::int64_t{0}, total_samples),
                        std::clamp(shots[i].end, std::int64_t{0}, total_samples)};
        (i % 2 == 0 ? a_clips : b_clips).push_back(clip);
    }
    return {_to_regions(std::move(a_clips), total_samples),
            _to_regions(std::move(b_clips), total_samples)};
}

}  // namespace raze::aaf
