// Aligning two long versions of a cut from their fingerprints alone, without
// decoding: OLD, a reel of synthetic shots (random cell means drifting from
// frame to frame), and NEW, OLD re-cut (every fifth piece of 20 seconds
// dropped, every seventh moved to the end) with noise of its own. The
// baseline, measured in the same run, is the same alignment searching every
// NEW frame's nearest OLD frames rather than a few seeds.
//
//   bench_align [minutes [baseline minutes]]   (default 60 and 10)

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>

#include <fmt/core.h>

#include "compare/alignment.h"

namespace {

using namespace raze::compare;
constexpr int RATE = 24;

PictureCells make_old(int minutes, std::mt19937& random)
{
    std::uniform_int_distribution<int> level(0, 65535);
    std::uniform_int_distribution<int> drift(-300, 300);
    std::uniform_int_distribution<int> shot_length(2 * RATE, 7 * RATE);
    PictureCells cells;
    const auto frames = static_cast<std::size_t>(minutes) * 60 * RATE;
    while (cells.size() < frames) {
        CellMeans frame;
        for (auto& cell : frame.cells) cell = static_cast<std::uint16_t>(level(random));
        for (int i = shot_length(random); i > 0 && cells.size() < frames; --i) {
            for (auto& cell : frame.cells) {
                cell = static_cast<std::uint16_t>(std::clamp(cell + drift(random), 0, 65535));
            }
            cells.push_back(frame);
        }
    }
    return cells;
}

PictureCells make_new(const PictureCells& old_cells, std::mt19937& random)
{
    std::uniform_int_distribution<int> noise(-100, 100);
    const std::size_t piece = 20 * RATE;
    PictureCells cells;
    PictureCells moved;
    for (std::size_t i = 0; i * piece < old_cells.size(); ++i) {
        if (i % 5 == 4) continue;
        auto& to = i % 7 == 6 ? moved : cells;
        const auto end = std::min(old_cells.size(), (i + 1) * piece);
        to.insert(to.end(), old_cells.begin() + static_cast<std::ptrdiff_t>(i * piece),
                  old_cells.begin() + static_cast<std::ptrdiff_t>(end));
    }
    cells.insert(cells.end(), moved.begin(), moved.end());
    for (CellMeans& frame : cells) {
        for (auto& cell : frame.cells) {
            cell = static_cast<std::uint16_t>(std::clamp(cell + noise(random), 0, 65535));
        }
    }
    return cells;
}

struct Timed {
    double seconds = 0.0;
    std::size_t segments = 0;
};

Timed timed_align(const PictureCells& old_cells, const PictureCells& new_cells,
                  const AlignOptions& options)
{
    const auto begin = std::chrono::steady_clock::now();
    const Alignment alignment = align(old_cells, new_cells, options);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(),
            alignment.segments.size()};
}

}  // namespace

int main(int argc, char** argv)
{
    const int minutes = argc > 1 ? std::stoi(argv[1]) : 60;
    const int baseline_minutes = argc > 2 ? std::stoi(argv[2]) : 10;
    std::mt19937 random(26);
    AlignOptions every_frame;
    every_frame.seed_every = 1;
    for (const int length : {baseline_minutes, minutes}) {
        const PictureCells old_cells = make_old(length, random);
        const PictureCells new_cells = make_new(old_cells, random);
        const Timed seeded = timed_align(old_cells, new_cells, {});
        std::cout << fmt::format("{} min ({} + {} frames): seeded {:.2f} s, {} segments", length,
                                 old_cells.size(), new_cells.size(), seeded.seconds,
                                 seeded.segments);
        if (length == baseline_minutes) {
            const Timed full = timed_align(old_cells, new_cells, every_frame);
            std::cout << fmt::format("; every frame searched {:.2f} s, {} segments; seeded / "
                                     "full: {:.3f}",
                                     full.seconds, full.segments, seeded.seconds / full.seconds);
        }
        std::cout << "\n" << std::flush;
    }
    return 0;
}
