#include "compare/changes.h"

#include <algorithm>
#include <iterator>

namespace raze::compare {
namespace {

// The shot of `cuts` (first frames of shots after the first) holding `frame`:
// [start, end) within a picture of `frames` frames.
std::pair<std::int64_t, std::int64_t> shot_around(const std::vector<std::int64_t>& cuts,
                                                  std::int64_t frame, std::int64_t frames)
{
    const auto after = std::upper_bound(cuts.begin(), cuts.end(), frame);
    const std::int64_t start = after == cuts.begin() ? 0 : *std::prev(after);
    const std::int64_t end = after == cuts.end() ? frames : *after;
    return {start, end};
}

bool cut_at(const std::vector<std::int64_t>& cuts, std::int64_t frame)
{
    return std::binary_search(cuts.begin(), cuts.end(), frame);
}

// Marks as moved the re-used segments outside the series of segments whose
// OLD starts rise with NEW's order and that holds the most frames: a long
// segment stays put and the short one taken out of the order is moved
// (heaviest rising series, n log n with a tree of running maxima).
void mark_moved(std::vector<SegmentChange>& changes)
{
    std::vector<std::size_t> reused;
    std::vector<std::int64_t> starts;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (!changes[i].segment.old_start) continue;
        reused.push_back(i);
        starts.push_back(*changes[i].segment.old_start);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    // tree[r]: the heaviest series ending at a start of rank below r + 1,
    // as (frames, index into reused).
    using Best = std::pair<std::int64_t, std::ptrdiff_t>;
    std::vector<Best> tree(starts.size() + 1, {0, -1});
    std::vector<std::ptrdiff_t> previous(reused.size(), -1);
    Best heaviest{0, -1};
    for (std::size_t k = 0; k < reused.size(); ++k) {
        const Segment& segment = changes[reused[k]].segment;
        const auto rank = static_cast<std::size_t>(
            std::lower_bound(starts.begin(), starts.end(), *segment.old_start) - starts.begin());
        Best before{0, -1};
        for (std::size_t r = rank; r > 0; r &= r - 1) before = std::max(before, tree[r]);
        previous[k] = before.second;
        const Best own{before.first + segment.length(), static_cast<std::ptrdiff_t>(k)};
        for (std::size_t r = rank + 1; r < tree.size(); r += r & (~r + 1)) {
            tree[r] = std::max(tree[r], own);
        }
        heaviest = std::max(heaviest, own);
    }
    std::vector<bool> in_order(reused.size(), false);
    for (std::ptrdiff_t k = heaviest.second; k >= 0; k = previous[static_cast<std::size_t>(k)]) {
        in_order[static_cast<std::size_t>(k)] = true;
    }
    for (std::size_t k = 0; k < reused.size(); ++k) {
        changes[reused[k]].moved = !in_order[k];
    }
}

}  // namespace

std::vector<SegmentChange> describe_changes(const Alignment& alignment,
                                            const PictureCells& old_picture,
                                            const PictureCells& new_picture,
                                            const AlignOptions& options)
{
    const std::vector<std::int64_t> old_cuts = hard_cuts(old_picture, options);
    const std::vector<std::int64_t> new_cuts = hard_cuts(new_picture, options);
    const auto old_frames = static_cast<std::int64_t>(old_picture.size());
    const auto new_frames = static_cast<std::int64_t>(new_picture.size());

    std::vector<SegmentChange> changes;
    for (const Segment& segment : alignment.segments) {
        SegmentChange change{segment};
        if (segment.old_start) {
            const std::int64_t first = *segment.old_start;
            const std::int64_t last = first + segment.length() - 1;
            change.head_trimmed = first - shot_around(old_cuts, first, old_frames).first;
            change.tail_trimmed = shot_around(old_cuts, last, old_frames).second - last - 1;
        }
        changes.push_back(change);
    }
    // New material with no cut between it and a re-used neighbour extends
    // that neighbour's shot, up to the nearest NEW cut.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SegmentChange& change = changes[i];
        if (change.segment.old_start) continue;
        const Segment& own = change.segment;
        if (i > 0 && changes[i - 1].segment.old_start && !cut_at(new_cuts, own.new_start)) {
            change.extends_previous = true;
            changes[i - 1].extended_tail =
                std::min(own.new_end, shot_around(new_cuts, own.new_start, new_frames).second) -
                own.new_start;
        }
        if (i + 1 < changes.size() && changes[i + 1].segment.old_start &&
            !cut_at(new_cuts, own.new_end)) {
            change.extends_next = true;
            changes[i + 1].extended_head =
                own.new_end -
                std::max(own.new_start, shot_around(new_cuts, own.new_end - 1, new_frames).first);
        }
    }
    mark_moved(changes);
    return changes;
}

}  // namespace raze::compare
