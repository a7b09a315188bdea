#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A frame reduced to a few dozen bytes that two renders of one cut share:
// the mean luma of a grid of cells, normalised by the frame's own median and
// spread, so that codec, picture size, bit depth and video or full range all
// drop out. Cells covered by a burnt-in timecode window or watermark in one
// of the two pictures can be left out of the normalisation and of the
// comparison (a cell mask), and the distance caps what any other cell adds.
namespace raze::compare {

inline constexpr int GRID_COLUMNS = 8;
inline constexpr int GRID_ROWS = 8;
inline constexpr int CELLS = GRID_COLUMNS * GRID_ROWS;

// What decoding keeps of a frame: the mean luma of each cell, row by row,
// scaled to 16 bits whatever the picture's bit depth.
struct CellMeans {
    std::array<std::uint16_t, CELLS> cells{};
};
using PictureCells = std::vector<CellMeans>;

// The cells that take part in a comparison: false for a cell that one of
// the pictures covers with something of its own.
using CellMask = std::array<bool, CELLS>;
inline constexpr CellMask ALL_CELLS = [] {
    CellMask all{};
    all.fill(true);
    return all;
}();

// One cell's value, 128 + 16 per robust standard deviation from the median
// of the cells in the mask (0 and 255 at the ends); 128 for a cell outside it.
struct Fingerprint {
    std::array<std::uint8_t, CELLS> cells{};
};
using Fingerprints = std::vector<Fingerprint>;

Fingerprint fingerprint_of(const CellMeans& means, const CellMask& mask = ALL_CELLS);
Fingerprints fingerprints_of(const PictureCells& picture, const CellMask& mask = ALL_CELLS);

// How far apart two frames look: the sum over the cells of their difference
// less CELL_DEAD_ZONE (rounding and coding noise), each capped at CELL_CAP.
// 0 for the same picture, near 1000 for unrelated ones.
inline constexpr int CELL_DEAD_ZONE = 2;
inline constexpr int CELL_CAP = 32;
int distance(const Fingerprint& a, const Fingerprint& b);

// Called after each frame with the number of frames done; returns false to stop.
using FrameProgress = std::function<bool(std::int64_t frames_done)>;

// Decodes the video at `path` once and keeps the cell means of every frame,
// in presentation order. Throws IoError when the video cannot be read, and
// CancelledError when `progress` returns false.
PictureCells read_picture_cells(const std::string& path, const FrameProgress& progress = {});

}  // namespace raze::compare
