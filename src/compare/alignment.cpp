#include "compare/alignment.h"

#include <algorithm>
#include <climits>
#include <queue>
#include <thread>

namespace raze::compare {
namespace {

struct BestMatch {
    std::int64_t old_frame = -1;
    int distance = INT_MAX;
};

BestMatch best_match(const Fingerprint& print, const Fingerprints& among);

// Every NEW frame's closest OLD frame (the first of equals), searched in full:
// a few dozen bytes per pair, so even an hour against an hour costs seconds.
std::vector<BestMatch> best_matches(const Fingerprints& old_prints, const Fingerprints& new_prints,
                                    int threads)
{
    std::vector<BestMatch> best(new_prints.size());
    const auto search = [&](std::size_t from, std::size_t to) {
        for (std::size_t n = from; n < to; ++n) best[n] = best_match(new_prints[n], old_prints);
    };
    const std::size_t parts = static_cast<std::size_t>(std::max(1, threads));
    std::vector<std::jthread> workers;
    for (std::size_t part = 1; part < parts; ++part) {
        workers.emplace_back(search, new_prints.size() * part / parts,
                             new_prints.size() * (part + 1) / parts);
    }
    search(0, new_prints.size() / parts);
    return best;
}

// A candidate run: NEW frames [start, end) on OLD offset `offset`, grown from
// the anchor frame `seed`.
struct Run {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t offset = 0;
    std::int64_t seed = 0;
    std::int64_t length() const { return end - start; }
    bool operator<(const Run& other) const { return length() < other.length(); }
};

class Aligner {
public:
    Aligner(Fingerprints old_prints, Fingerprints new_prints, const AlignOptions& options)
        : old_(std::move(old_prints)), new_(std::move(new_prints)), options_(options),
          best_(best_matches(old_, new_, options.threads)), claimed_(new_.size(), false),
          anchored_(new_.size(), false)
    {
        mark_anchors();
    }

    Alignment run()
    {
        // Lazy greedy: a run is taken when, grown again over what is still
        // free, it is still at least as long as the next one waiting.
        std::priority_queue<Run> waiting;
        for (std::int64_t n = 0; n < size(); ++n) {
            if (matched(n) && (n == 0 || !matched(n - 1) || offset(n - 1) != offset(n))) {
                waiting.push(grow(n, offset(n)));
            }
        }
        std::vector<Run> taken;
        while (!waiting.empty()) {
            Run run = waiting.top();
            waiting.pop();
            run = regrow(run);
            if (run.length() < std::max(1, options_.shortest_run)) continue;
            if (!waiting.empty() && run.length() < waiting.top().length()) {
                waiting.push(run);
                continue;
            }
            std::fill(claimed_.begin() + run.start, claimed_.begin() + run.end, true);
            taken.push_back(run);
            // What is left of the seed's stretch may seed a run of its own.
            for (std::int64_t n = run.end; n < size() && matched(n) && offset(n) == run.offset;
                 ++n) {
                if (!claimed_[static_cast<std::size_t>(n)]) {
                    waiting.push(grow(n, run.offset));
                    break;
                }
            }
        }
        return assemble(std::move(taken));
    }

private:
    std::int64_t size() const { return static_cast<std::int64_t>(new_.size()); }
    const BestMatch& best(std::int64_t n) const { return best_[static_cast<std::size_t>(n)]; }
    bool matched(std::int64_t n) const { return best(n).distance <= options_.same_picture; }
    std::int64_t offset(std::int64_t n) const { return best(n).old_frame - n; }

    // Anchors: frames in a stretch of anchor_frames or more whose best
    // matches lie on one offset. A run of another offset stops at them, so a
    // few frames taken out of a slowly moving shot end the run exactly there.
    void mark_anchors()
    {
        for (std::int64_t start = 0; start < size();) {
            std::int64_t end = start + 1;
            if (matched(start)) {
                while (end < size() && matched(end) && offset(end) == offset(start)) ++end;
                if (end - start >= options_.anchor_frames) {
                    std::fill(anchored_.begin() + start, anchored_.begin() + end, true);
                }
            }
            start = end;
        }
    }

    bool fits(std::int64_t n, std::int64_t run_offset) const
    {
        const std::int64_t o = n + run_offset;
        if (n < 0 || n >= size() || claimed_[static_cast<std::size_t>(n)] || o < 0 ||
            o >= static_cast<std::int64_t>(old_.size())) {
            return false;
        }
        if (anchored_[static_cast<std::size_t>(n)] && offset(n) != run_offset) return false;
        const int d =
            distance(new_[static_cast<std::size_t>(n)], old_[static_cast<std::size_t>(o)]);
        return d <= options_.same_picture && d <= best(n).distance + options_.run_tolerance;
    }

    Run grow(std::int64_t seed, std::int64_t run_offset) const
    {
        if (!fits(seed, run_offset)) return {seed, seed, run_offset, seed};
        std::int64_t start = seed;
        std::int64_t end = seed + 1;
        while (fits(start - 1, run_offset)) --start;
        while (fits(end, run_offset)) ++end;
        return {start, end, run_offset, seed};
    }

    // The run grown again from its seed, or from the first free frame of its
    // own offset inside it when another run has taken the seed.
    Run regrow(const Run& run) const
    {
        for (std::int64_t n = run.seed; n < run.end; ++n) {
            if (!claimed_[static_cast<std::size_t>(n)] && matched(n) && offset(n) == run.offset) {
                return grow(n, run.offset);
            }
        }
        return {run.seed, run.seed, run.offset, run.seed};
    }

    Alignment assemble(std::vector<Run> runs) const
    {
        std::sort(runs.begin(), runs.end(),
                  [](const Run& a, const Run& b) { return a.start < b.start; });
        Alignment alignment;
        std::int64_t at = 0;
        const auto add = [&](Segment segment) {
            auto& segments = alignment.segments;
            if (!segments.empty() && segments.back().new_end == segment.new_start &&
                segments.back().old_start.has_value() == segment.old_start.has_value() &&
                (!segment.old_start ||
                 *segments.back().old_start + segments.back().length() == *segment.old_start)) {
                segments.back().new_end = segment.new_end;
            } else {
                segments.push_back(segment);
            }
        };
        std::vector<bool> used(old_.size(), false);
        for (const Run& run : runs) {
            if (run.start > at) add({at, run.start, std::nullopt});
            add({run.start, run.end, run.start + run.offset});
            std::fill(used.begin() + run.start + run.offset, used.begin() + run.end + run.offset,
                      true);
            at = run.end;
        }
        if (size() > at) add({at, size(), std::nullopt});
        for (std::size_t o = 0; o < used.size();) {
            std::size_t end = o + 1;
            if (!used[o]) {
                while (end < used.size() && !used[end]) ++end;
                alignment.dropped.push_back(
                    {static_cast<std::int64_t>(o), static_cast<std::int64_t>(end)});
            }
            o = end;
        }
        return alignment;
    }

    Fingerprints old_;
    Fingerprints new_;
    AlignOptions options_;
    std::vector<BestMatch> best_;
    std::vector<bool> claimed_;
    std::vector<bool> anchored_;
};

BestMatch best_match(const Fingerprint& print, const Fingerprints& among)
{
    BestMatch found;
    for (std::size_t o = 0; o < among.size(); ++o) {
        const int d = distance(print, among[o]);
        if (d < found.distance) found = {static_cast<std::int64_t>(o), d};
    }
    return found;
}

}  // namespace

CellMask overlay_free_cells(const PictureCells& old_picture, const PictureCells& new_picture,
                            const AlignOptions& options)
{
    const Fingerprints old_prints = fingerprints_of(old_picture);
    const auto samples = std::min<std::size_t>(
        new_picture.size(), static_cast<std::size_t>(std::max(1, options.overlay_samples)));
    struct Pair {
        Fingerprint new_print;
        BestMatch match;
    };
    std::vector<Pair> pairs;
    for (std::size_t k = 0; k < samples; ++k) {
        const Fingerprint print = fingerprint_of(new_picture[k * new_picture.size() / samples]);
        pairs.push_back({print, best_match(print, old_prints)});
    }
    // The better half of the samples: frames that OLD holds too, most likely.
    std::sort(pairs.begin(), pairs.end(),
              [](const Pair& a, const Pair& b) { return a.match.distance < b.match.distance; });
    pairs.resize((pairs.size() + 1) / 2);
    std::vector<std::pair<int, int>> levels;  // median difference, cell
    for (int cell = 0; cell < CELLS && !pairs.empty(); ++cell) {
        std::vector<int> differences;
        for (const Pair& pair : pairs) {
            const auto c = static_cast<std::size_t>(cell);
            differences.push_back(
                std::abs(pair.new_print.cells[c] -
                         old_prints[static_cast<std::size_t>(pair.match.old_frame)].cells[c]));
        }
        const auto middle =
            differences.begin() + static_cast<std::ptrdiff_t>(differences.size() / 2);
        std::nth_element(differences.begin(), middle, differences.end());
        if (*middle > options.overlay_level) levels.emplace_back(*middle, cell);
    }
    std::sort(levels.rbegin(), levels.rend());
    levels.resize(std::min(levels.size(), static_cast<std::size_t>(options.overlay_cells)));
    CellMask mask = ALL_CELLS;
    for (const auto& [level, cell] : levels) mask[static_cast<std::size_t>(cell)] = false;
    return mask;
}

Alignment align(const PictureCells& old_picture, const PictureCells& new_picture,
                const AlignOptions& options)
{
    const CellMask mask = overlay_free_cells(old_picture, new_picture, options);
    return Aligner(fingerprints_of(old_picture, mask), fingerprints_of(new_picture, mask), options)
        .run();
}

std::vector<std::int64_t> hard_cuts(const PictureCells& picture, const AlignOptions& options)
{
    const Fingerprints prints = fingerprints_of(picture);
    std::vector<int> steps;  // steps[i]: from frame i to frame i + 1
    for (std::size_t i = 1; i < prints.size(); ++i) {
        steps.push_back(distance(prints[i - 1], prints[i]));
    }
    // A cut is a step that stands out: well above what coding noise makes of
    // one frame, and well above the steps around it, which fast motion keeps
    // high too.
    constexpr std::size_t AROUND = 3;
    std::vector<std::int64_t> cuts;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] <= 2 * options.run_tolerance) continue;
        std::vector<int> around;
        for (std::size_t j = i >= AROUND ? i - AROUND : 0; j <= i + AROUND && j < steps.size();
             ++j) {
            if (j != i) around.push_back(steps[j]);
        }
        const auto middle = around.begin() + static_cast<std::ptrdiff_t>(around.size() / 2);
        std::nth_element(around.begin(), middle, around.end());
        if (around.empty() || steps[i] * 100 > *middle * options.cut_step_percent) {
            cuts.push_back(static_cast<std::int64_t>(i + 1));
        }
    }
    return cuts;
}

}  // namespace raze::compare
