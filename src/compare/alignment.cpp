#include "compare/alignment.h"

#include <algorithm>
#include <climits>
#include <thread>
#include <tuple>
#include <unordered_map>

namespace raze::compare {
namespace {

struct Match {
    std::int64_t old_frame = -1;
    int distance = INT_MAX;
};

// The `count` OLD frames nearest to `print`, nearest first (the first of
// equals first).
std::vector<Match> nearest(const Fingerprint& print, const Fingerprints& among, int count)
{
    std::vector<Match> found;
    const auto keep = static_cast<std::size_t>(std::max(1, count));
    int worst = INT_MAX;
    for (std::size_t o = 0; o < among.size(); ++o) {
        const int d = distance(print, among[o]);
        if (found.size() == keep && d >= worst) continue;
        auto at = std::upper_bound(found.begin(), found.end(), d,
                                   [](int value, const Match& m) { return value < m.distance; });
        found.insert(at, {static_cast<std::int64_t>(o), d});
        if (found.size() > keep) found.pop_back();
        if (found.size() == keep) worst = found.back().distance;
    }
    return found;
}

// The nearest OLD frames of the NEW frames `seeds`, searched in full: a few
// dozen bytes per pair, and only a frame in every seed_every (and at NEW's
// cuts), so an hour against an hour costs seconds, a small part of decoding
// them.
std::vector<std::vector<Match>> nearest_matches(const Fingerprints& old_prints,
                                                const Fingerprints& new_prints,
                                                const std::vector<std::int64_t>& seeds,
                                                const AlignOptions& options)
{
    std::vector<std::vector<Match>> found(seeds.size());
    const auto search = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            found[k] = nearest(new_prints[static_cast<std::size_t>(seeds[k])], old_prints,
                               options.candidates);
        }
    };
    const std::size_t parts = static_cast<std::size_t>(std::max(1, options.threads));
    std::vector<std::jthread> workers;
    for (std::size_t part = 1; part < parts; ++part) {
        workers.emplace_back(search, seeds.size() * part / parts,
                             seeds.size() * (part + 1) / parts);
    }
    search(0, seeds.size() / parts);
    return found;
}

// How far each frame's cell means lie from the frame before's, summed over
// the cells in 16-bit units; 0 for the first frame.
std::vector<std::int64_t> steps_into(const PictureCells& picture)
{
    std::vector<std::int64_t> steps(picture.size(), 0);
    for (std::size_t i = 1; i < picture.size(); ++i) {
        for (std::size_t c = 0; c < CELLS; ++c) {
            steps[i] += std::abs(picture[i].cells[c] - picture[i - 1].cells[c]);
        }
    }
    return steps;
}

// The frames that open a shot, from the steps into every frame: a step that
// stands out, well above coding noise, and well above the steps around it,
// which fast motion keeps high too. Steps in the cells' own means, not in
// fingerprints: a fingerprint stretches a flat picture's small differences
// (fine texture, a fade) into a pattern, so a texture would seem to cut at
// every frame.
std::vector<std::int64_t> cuts_in(const std::vector<std::int64_t>& steps,
                                  const AlignOptions& options)
{
    constexpr std::size_t AROUND = 3;
    const std::int64_t least = std::int64_t{options.cut_least_level} * 257 * CELLS;
    std::vector<std::int64_t> cuts;
    std::vector<std::int64_t> around;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        if (steps[i] < least) continue;
        around.clear();
        for (std::size_t j = i > AROUND ? i - AROUND : 1; j <= i + AROUND && j < steps.size();
             ++j) {
            if (j != i) around.push_back(steps[j]);
        }
        const auto middle = around.begin() + static_cast<std::ptrdiff_t>(around.size() / 2);
        std::nth_element(around.begin(), middle, around.end());
        if (around.empty() || steps[i] * 100 > *middle * options.cut_step_percent) {
            cuts.push_back(static_cast<std::int64_t>(i));
        }
    }
    return cuts;
}

// A candidate run: NEW frames [start, end) showing OLD frames [start +
// offset, end + offset).
struct Run {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t offset = 0;
};

class Aligner {
public:
    Aligner(const PictureCells& old_picture, const PictureCells& new_picture, const CellMask& mask,
            const AlignOptions& options)
        : old_(fingerprints_of(old_picture, mask)), new_(fingerprints_of(new_picture, mask)),
          old_steps_(steps_into(old_picture)), new_steps_(steps_into(new_picture)),
          options_(options)
    {
    }

    Alignment run()
    {
        find_runs();
        return assemble(cheapest_path());
    }

private:
    static constexpr std::int64_t NEW_STATE = -1;

    std::int64_t size() const { return static_cast<std::int64_t>(new_.size()); }

    int frame_distance(std::int64_t n, std::int64_t offset) const
    {
        return distance(new_[static_cast<std::size_t>(n)],
                        old_[static_cast<std::size_t>(n + offset)]);
    }

    bool reaches(std::int64_t n, std::int64_t offset) const
    {
        const std::int64_t o = n + offset;
        return n >= 0 && n < size() && o >= 0 && o < static_cast<std::int64_t>(old_.size()) &&
               frame_distance(n, offset) <= options_.run_reach;
    }

    // Runs started from the nearest OLD frames of every seed_every-th NEW
    // frame and of every frame that opens a shot of NEW, and grown both ways
    // along their offset; one run per stretch of an offset. So every run as
    // long as seed_every, or opening at a cut, is found. A frame that enough
    // runs cover already starts none: in a long still (black), every frame's
    // nearest matches lie on offsets of their own.
    void find_runs()
    {
        std::vector<bool> seeded(new_.size(), false);
        for (std::size_t n = 0; n < seeded.size();
             n += static_cast<std::size_t>(std::max(1, options_.seed_every))) {
            seeded[n] = true;
        }
        for (const std::int64_t cut : cuts_in(new_steps_, options_)) {
            seeded[static_cast<std::size_t>(cut)] = true;
        }
        std::vector<std::int64_t> seeds;
        for (std::size_t n = 0; n < seeded.size(); ++n) {
            if (seeded[n]) seeds.push_back(static_cast<std::int64_t>(n));
        }
        const auto matches = nearest_matches(old_, new_, seeds, options_);
        std::unordered_map<std::int64_t, std::int64_t> grown_to;  // offset: end of its last run
        std::vector<int> covering(new_.size() + 1, 0);  // differences: +1 at start, -1 at end
        int covered = 0;
        std::size_t next_seed = 0;
        for (std::int64_t n = 0; n < size(); ++n) {
            covered += covering[static_cast<std::size_t>(n)];
            if (next_seed == seeds.size() || seeds[next_seed] != n) continue;
            for (const Match& match : matches[next_seed++]) {
                if (covered >= options_.runs_per_frame) break;
                const std::int64_t offset = match.old_frame - n;
                const auto last = grown_to.find(offset);
                if ((last != grown_to.end() && n < last->second) || !reaches(n, offset)) continue;
                Run run{n, n + 1, offset};
                while (reaches(run.start - 1, offset)) --run.start;
                while (reaches(run.end, offset)) ++run.end;
                grown_to[offset] = run.end;
                runs_.push_back(run);
                // The run covers n from now on, and every later frame it holds.
                ++covered;
                --covering[static_cast<std::size_t>(run.end)];
            }
        }
        std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) {
            return std::tie(a.start, a.offset) < std::tie(b.start, b.offset);
        });
    }

    // The cheapest labelling of NEW's frames with runs or new material
    // (dynamic programming over the runs that cover each frame): a frame of
    // a run costs its distance, plus regret_weight times what it lies further
    // than the nearest run there, plus the step cost; a new frame costs
    // new_frame_cost, and every change switch_cost. A run is left only after
    // shortest_run frames: each run is tracked by how many frames it has
    // held so far, up to that many. Returns the run of every frame, or
    // NEW_STATE.
    std::vector<std::int64_t> cheapest_path() const
    {
        constexpr std::int64_t UNREACHED = INT64_MAX / 4;
        const auto held_states = static_cast<std::size_t>(std::max(1, options_.shortest_run));
        struct Active {
            std::int64_t run = 0;
            // cost[h]: at the current frame, having held h + 1 frames (the
            // last entry: at least that many).
            std::vector<std::int64_t> cost;
            int distance = 0;  // at the current frame
        };
        const auto frames = static_cast<std::size_t>(size());
        // The cheapest state at each frame that may be left: NEW_STATE, or
        // a run that has held shortest_run frames.
        std::vector<std::int64_t> best_state(frames, NEW_STATE);
        std::vector<bool> new_entered(frames, false);
        // For run r at frame n, from bit held_at[r] + n - start: whether its
        // last held state came from itself (rather than from the one before,
        // or with a single state, from a change).
        std::vector<std::size_t> held_at(runs_.size(), 0);
        std::vector<bool> held_on;
        std::vector<Active> active;
        std::size_t next_run = 0;
        std::int64_t previous_best = 0;
        std::int64_t new_cost = 0;
        for (std::int64_t n = 0; n < size(); ++n) {
            const std::int64_t change = n == 0 ? 0 : previous_best + options_.switch_cost;
            std::erase_if(active, [&](const Active& a) {
                return runs_[static_cast<std::size_t>(a.run)].end <= n;
            });
            for (; next_run < runs_.size() && runs_[next_run].start == n; ++next_run) {
                held_at[next_run] = held_on.size();
                held_on.resize(held_on.size() + static_cast<std::size_t>(runs_[next_run].end - n));
                active.push_back({static_cast<std::int64_t>(next_run),
                                  std::vector<std::int64_t>(held_states, UNREACHED)});
            }
            const bool new_stays = n > 0 && new_cost <= change;
            new_cost = (new_stays ? new_cost : change) + options_.new_frame_cost;
            new_entered[static_cast<std::size_t>(n)] = !new_stays;
            int nearest_distance = INT_MAX;
            for (Active& a : active) {
                a.distance = frame_distance(n, runs_[static_cast<std::size_t>(a.run)].offset);
                nearest_distance = std::min(nearest_distance, a.distance);
            }
            std::int64_t best = new_cost;
            std::int64_t state = NEW_STATE;
            for (Active& a : active) {
                const Run& run = runs_[static_cast<std::size_t>(a.run)];
                const std::int64_t frame = a.distance + std::int64_t{options_.regret_weight} *
                                                            (a.distance - nearest_distance);
                const std::int64_t step = step_cost(n, run.offset);
                std::vector<std::int64_t>& cost = a.cost;
                const std::size_t last = held_states - 1;
                // The last state: from itself, or from the one before it
                // (from a change when it is the only one).
                const std::int64_t from_itself = cost[last] + step;
                const std::int64_t from_before = last == 0 ? change : cost[last - 1] + step;
                const bool on = from_itself <= from_before;
                held_on[held_at[static_cast<std::size_t>(a.run)] +
                        static_cast<std::size_t>(n - run.start)] = on;
                const std::int64_t last_cost = (on ? from_itself : from_before) + frame;
                for (std::size_t h = last; h-- > 1;) cost[h] = cost[h - 1] + step + frame;
                if (last > 0) cost[0] = change + frame;
                cost[last] = std::min(last_cost, UNREACHED);
                if (cost[last] < best) {
                    best = cost[last];
                    state = a.run;
                }
            }
            best_state[static_cast<std::size_t>(n)] = state;
            previous_best = best;
        }
        std::vector<std::int64_t> path(frames, NEW_STATE);
        std::int64_t state = frames == 0 ? NEW_STATE : best_state.back();
        std::size_t held = held_states - 1;
        for (std::int64_t n = size() - 1; n >= 0; --n) {
            path[static_cast<std::size_t>(n)] = state;
            bool changed = false;
            if (state == NEW_STATE) {
                changed = new_entered[static_cast<std::size_t>(n)];
            } else if (held == held_states - 1) {
                const Run& run = runs_[static_cast<std::size_t>(state)];
                const bool on = held_on[held_at[static_cast<std::size_t>(state)] +
                                        static_cast<std::size_t>(n - run.start)];
                if (!on) {
                    if (held == 0) {
                        changed = true;
                    } else {
                        --held;
                    }
                }
            } else if (held == 0) {
                changed = true;
            } else {
                --held;
            }
            if (changed && n > 0) {
                state = best_state[static_cast<std::size_t>(n - 1)];
                held = held_states - 1;
            }
        }
        return path;
    }

    Alignment assemble(const std::vector<std::int64_t>& path) const
    {
        Alignment alignment;
        std::vector<bool> used(old_.size(), false);
        for (std::int64_t n = 0; n < size(); ++n) {
            const std::int64_t state = path[static_cast<std::size_t>(n)];
            std::optional<std::int64_t> old;
            if (state != NEW_STATE) {
                old = n + runs_[static_cast<std::size_t>(state)].offset;
                used[static_cast<std::size_t>(*old)] = true;
            }
            auto& segments = alignment.segments;
            if (!segments.empty() && segments.back().old_start.has_value() == old.has_value() &&
                (!old || *segments.back().old_start + segments.back().length() == *old)) {
                segments.back().new_end = n + 1;
            } else {
                segments.push_back({n, n + 1, old});
            }
        }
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

    // What staying on a run costs at frame n beyond the frame itself: the
    // step into the frame must be the step into its OLD frame, so a run does
    // not carry on across a cut that only one picture has.
    std::int64_t step_cost(std::int64_t n, std::int64_t offset) const
    {
        const std::int64_t difference = std::abs(new_steps_[static_cast<std::size_t>(n)] -
                                                 old_steps_[static_cast<std::size_t>(n + offset)]);
        return std::min<std::int64_t>(difference * options_.step_weight / (257 * CELLS),
                                      2 * std::int64_t{options_.switch_cost});
    }

    Fingerprints old_;
    Fingerprints new_;
    std::vector<std::int64_t> old_steps_;
    std::vector<std::int64_t> new_steps_;
    AlignOptions options_;
    std::vector<Run> runs_;
};

}  // namespace

CellMask overlay_free_cells(const PictureCells& old_picture, const PictureCells& new_picture,
                            const AlignOptions& options)
{
    const Fingerprints old_prints = fingerprints_of(old_picture);
    const auto samples = std::min<std::size_t>(
        new_picture.size(), static_cast<std::size_t>(std::max(1, options.overlay_samples)));
    struct Pair {
        Fingerprint new_print;
        Match match;
    };
    std::vector<Pair> pairs;
    for (std::size_t k = 0; k < samples; ++k) {
        const Fingerprint print = fingerprint_of(new_picture[k * new_picture.size() / samples]);
        pairs.push_back({print, nearest(print, old_prints, 1).front()});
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
    return Aligner(old_picture, new_picture, mask, options).run();
}

std::vector<std::int64_t> hard_cuts(const PictureCells& picture, const AlignOptions& options)
{
    return cuts_in(steps_into(picture), options);
}

}  // namespace raze::compare
