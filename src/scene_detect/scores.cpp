/*
 * Reduces a picture to per-pixel planes, a luma histogram and a coarse grid of mean colours, then
 * measures how far two reduced frames differ. extract_features comes first; the scores only read
 * what it filled in and keep no state between calls. Some scores average over the whole frame,
 * while others sum the change per grid cell or patch to tell where it happened. Frames whose
 * planes do not match in size get a neutral result from the pixel-by-pixel scores instead of an
 * error.
 */
#include "scene_detect/scores.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace raze::scene_detect {
namespace {

// Saturation is taken against a floor on value, so the colour noise of very
// dark pixels does not read as saturated colour.
constexpr int DARK_FLOOR = 48;
// Below this saturation hue counts less and less: grey has no hue.
constexpr int HUE_FULL_WEIGHT_SATURATION = 32;

// 65536 / d rounded up: multiplying by it and dividing by 65536 divides by d
// without a hardware division per pixel, at most one unit off.
constexpr std::array<int, 256> RECIPROCALS = [] {
    // Entry 0 stays 0 and is not read: hue is computed only for a positive delta, and the
    // saturation divisor is at least DARK_FLOOR. As an example, entry 150 is 65685 / 150 = 437.
    std::array<int, 256> table{};
    for (int d = 1; d < 256; ++d) table[static_cast<std::size_t>(d)] = (65536 + d - 1) / d;
    return table;
}();

}  // namespace

// Fills every plane in one walk over the pixels. `out` can be reused from frame to frame: the
// planes are resized and overwritten, and the histogram and grid are cleared first because they
// accumulate.
void extract_features(const Picture& picture, FrameFeatures& out)
{
    const int w = picture.width;
    const int h = picture.height;
    const auto n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    out.width = w;
    out.height = h;
    out.hue.resize(n);
    out.saturation.resize(n);
    out.value.resize(n);
    out.luma.resize(n);
    out.histogram.fill(0);
    out.grid.assign(GRID_COLUMNS * GRID_ROWS * 3, 0.0f);
    std::array<int, GRID_COLUMNS * GRID_ROWS> counts{};
    std::array<int, GRID_COLUMNS + 1> column_edges{};
    // The first edge is 0 and the last is w, so the columns together cover each pixel of a row
    // exactly once. In a picture narrower than the grid some columns are empty.
    for (int c = 0; c <= GRID_COLUMNS; ++c)
        column_edges[static_cast<std::size_t>(c)] = c * w / GRID_COLUMNS;
    // Runs on across columns and rows without a reset, so the planes are packed `width` apart and
    // the row padding implied by stride is left out.
    std::size_t i = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row =
            picture.rgb.data() + static_cast<std::ptrdiff_t>(y) * picture.stride;
        const int cell_row = y * GRID_ROWS / h;
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            // Summed as integers over one row of one cell, so the float grid takes a single
            // addition per row rather than one per pixel.
            int sum_r = 0;
            int sum_g = 0;
            int sum_b = 0;
            const int x_end = column_edges[static_cast<std::size_t>(column) + 1];
            for (int x = column_edges[static_cast<std::size_t>(column)]; x < x_end; ++x, ++i) {
                const int r = row[3 * x];
                const int g = row[3 * x + 1];
                const int b = row[3 * x + 2];
                sum_r += r;
                sum_g += g;
                sum_b += b;
                const int max = std::max({r, g, b});
                const int min = std::min({r, g, b});
                const int delta = max - min;
                // Degrees of the colour circle, halved to fit a byte as in OpenCV.
                int hue = 0;
                if (delta > 0) {
                    // The signed difference of the two other channels places the hue within 60
                    // degrees either side of the strongest channel's base. For r=200, g=100, b=50
                    // it is 50 with delta 150, giving 60 * 50 * 437 / 65536 = 20 degrees, stored
                    // as 10.
                    const int sector = max == r ? g - b : max == g ? b - r : r - g;
                    const int base = max == r ? 0 : max == g ? 120 : 240;
                    hue = base + 60 * sector * RECIPROCALS[static_cast<std::size_t>(delta)] / 65536;
                    // Only reds leaning to blue go negative: r=200, g=50, b=100 gives -20, which
                    // becomes 340 and is stored as 170. Stored hues therefore run from 0 to 179.
                    if (hue < 0) hue += 360;
                }
                const int floor = std::max(max, DARK_FLOOR);
                out.hue[i] = static_cast<std::uint8_t>(hue / 2);
                out.saturation[i] = static_cast<std::uint8_t>(
                    (255 * delta * RECIPROCALS[static_cast<std::size_t>(floor)] + 32768) / 65536);
                out.value[i] = static_cast<std::uint8_t>(max);
                // BT.601 luma weights in 8-bit fixed point.
                const int luma = (77 * r + 150 * g + 29 * b + 128) >> 8;
                // The weights add up to 256, so white stays at 255 and the result fits a byte; the
                // 128 rounds to nearest.
                out.luma[i] = static_cast<std::uint8_t>(luma);
                ++out.histogram[static_cast<std::size_t>(luma * HISTOGRAM_BINS / 256)];
            }
            const auto cell = static_cast<std::size_t>(cell_row * GRID_COLUMNS + column);
            counts[cell] += x_end - column_edges[static_cast<std::size_t>(column)];
            float* sums = &out.grid[cell * 3];
            sums[0] += static_cast<float>(sum_r);
            sums[1] += static_cast<float>(sum_g);
            sums[2] += static_cast<float>(sum_b);
        }
    }
    std::array<float, GRID_COLUMNS * GRID_ROWS> peaks{};
    for (std::size_t cell = 0; cell < counts.size(); ++cell) {
        // A cell without pixels divides its zero sums by 1 and stays black.
        const float count = static_cast<float>(std::max(counts[cell], 1));
        float* sums = &out.grid[cell * 3];
        for (int c = 0; c < 3; ++c) sums[c] /= count;
        peaks[cell] = std::max({sums[0], sums[1], sums[2]});
    }
    // Descending order puts the value wanted at index LIT_CELLS_IGNORED, with that many cells at
    // least as bright before it. A few bright cells, such as a small caption on black, thus do not
    // raise `lit`.
    std::nth_element(peaks.begin(), peaks.begin() + LIT_CELLS_IGNORED, peaks.end(),
                     std::greater<>());
    out.lit = peaks[LIT_CELLS_IGNORED];
}

// Mean change per pixel, averaged over hue, saturation and value. A pixel whose weighted hue
// change is 5, saturation change 20 and value change 30 contributes 55 / 3, about 18.3.
double content_score(const FrameFeatures& a, const FrameFeatures& b)
{
    const std::size_t n = a.hue.size();
    if (n == 0 || b.hue.size() != n) return 0.0;
    long long hue = 0;  // in 1/HUE_FULL_WEIGHT_SATURATION steps
    long long saturation = 0;
    long long value = 0;
    for (std::size_t i = 0; i < n; ++i) {
        int dh = std::abs(a.hue[i] - b.hue[i]);
        // Hue is a circle of 180 steps, so 5 and 175 are 10 apart, not 170.
        dh = std::min(dh, 180 - dh);
        // The less saturated of the two pixels decides. At saturation 16 a hue change of 10 adds
        // 160, which the division by 32 after the loop turns into 5; dividing there keeps the sum
        // in whole numbers.
        const int weight =
            std::min<int>(std::min(a.saturation[i], b.saturation[i]), HUE_FULL_WEIGHT_SATURATION);
        hue += dh * weight;
        saturation += std::abs(a.saturation[i] - b.saturation[i]);
        value += std::abs(a.value[i] - b.value[i]);
    }
    const double channels = static_cast<double>(hue) / HUE_FULL_WEIGHT_SATURATION +
                            static_cast<double>(saturation) + static_cast<double>(value);
    return channels / (3.0 * static_cast<double>(n));
}

double luma_score(const FrameFeatures& a, const FrameFeatures& b)
{
    const std::size_t n = a.luma.size();
    if (n == 0 || b.luma.size() != n) return 0.0;
    long long sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += std::abs(a.luma[i] - b.luma[i]);
    return static_cast<double>(sum) / static_cast<double>(n);
}

namespace {

// Luma change between two frames summed per grid cell, and which cells are
// the quarter that changed most.
struct CellChanges {
    std::array<double, GRID_COLUMNS * GRID_ROWS> sums{};
    std::array<bool, GRID_COLUMNS * GRID_ROWS> most{};
};

// Row-major cell index, laid out like the grid in extract_features. The order of operations
// matters: y * GRID_ROWS / h has to round down to a whole row before it is multiplied by
// GRID_COLUMNS. Needs x < w and y < h.
std::size_t cell_of(int x, int y, int w, int h)
{
    return static_cast<std::size_t>(y * GRID_ROWS / h * GRID_COLUMNS + x * GRID_COLUMNS / w);
}

// Callers check comparable() first, since this indexes both luma planes by the size of `a`.
CellChanges cell_changes(const FrameFeatures& a, const FrameFeatures& b)
{
    const int w = a.width;
    const int h = a.height;
    CellChanges out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                  static_cast<std::size_t>(x);
            out.sums[cell_of(x, y, w, h)] += std::abs(a.luma[i] - b.luma[i]);
        }
    }
    std::array<std::size_t, GRID_COLUMNS * GRID_ROWS> order{};
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    constexpr std::size_t top = order.size() / 4;
    // Only the leading quarter needs ordering. Cells are ranked against each other, with no
    // minimum change, so even two identical frames get a quarter marked.
    std::partial_sort(order.begin(), order.begin() + top, order.end(),
                      [&](std::size_t p, std::size_t q) { return out.sums[p] > out.sums[q]; });
    for (std::size_t i = 0; i < top; ++i) out.most[order[i]] = true;
    return out;
}

// The squared luma steps from pixel `i` to the one on its right and the one
// below, in a plane `w` wide.
double squared_steps(const std::vector<std::uint8_t>& luma, std::size_t i, int w)
{
    // Pixel `i` must not lie in the last column or row: there i + 1 would be the start of the next
    // row and i + w would be past the plane. The callers' loops stop one short for this reason.
    const int across = luma[i + 1] - luma[i];
    const int down = luma[i + static_cast<std::size_t>(w)] - luma[i];
    return static_cast<double>(across * across + down * down);
}

std::size_t patch_of(int x, int y, int w, int h)
{
    return static_cast<std::size_t>(y * PATCH_ROWS / h * PATCH_COLUMNS + x * PATCH_COLUMNS / w);
}

// `sums` over each patch divided by the pixels it counted.
PatchValues patch_means(const std::array<double, PATCH_COLUMNS * PATCH_ROWS>& sums,
                        const std::array<int, PATCH_COLUMNS * PATCH_ROWS>& pixels)
{
    PatchValues out{};
    for (std::size_t p = 0; p < out.size(); ++p) {
        // A patch that counted no pixels keeps 0 instead of dividing by zero.
        if (pixels[p] > 0) out[p] = static_cast<float>(sums[p] / pixels[p]);
    }
    return out;
}

// The positive width and height also protect the divisions by w and h in cell_of and patch_of.
bool comparable(const FrameFeatures& a, const FrameFeatures& b)
{
    return a.width > 0 && a.height > 0 && b.luma.size() == a.luma.size() &&
           a.luma.size() == static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height);
}

}  // namespace

// Share of the whole luma change that falls in the most changed quarter of the cells. Change
// spread evenly gives about that quarter's share, change confined to those cells gives 1, and
// identical frames give 0.
double change_concentration(const FrameFeatures& a, const FrameFeatures& b)
{
    if (!comparable(a, b)) return 0.0;
    const CellChanges cells = cell_changes(a, b);
    double total = 0.0;
    double most = 0.0;
    for (std::size_t i = 0; i < cells.sums.size(); ++i) {
        total += cells.sums[i];
        if (cells.most[i]) most += cells.sums[i];
    }
    return total > 0.0 ? most / total : 0.0;
}

// Compares fine detail where the picture changed most. The larger sum goes over the smaller, so
// the order of the frames does not matter. Over 100 pixels, sums of 900 and 100 give 1000 / 200 =
// 5, while near-flat sums of 50 and 0 give only 1.5.
double stroke_ratio(const FrameFeatures& a, const FrameFeatures& b)
{
    if (!comparable(a, b)) return 1.0;
    const int w = a.width;
    const int h = a.height;
    const CellChanges cells = cell_changes(a, b);
    // Squared luma steps to the right and below, summed over the pixels of
    // the most changed cells, in either frame; and how many pixels.
    double detail_a = 0.0;
    double detail_b = 0.0;
    double pixels = 0.0;
    for (int y = 0; y + 1 < h; ++y) {
        for (int x = 0; x + 1 < w; ++x) {
            if (!cells.most[cell_of(x, y, w, h)]) continue;
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                  static_cast<std::size_t>(x);
            detail_a += squared_steps(a.luma, i, w);
            detail_b += squared_steps(b.luma, i, w);
            pixels += 1.0;
        }
    }
    // A level squared per pixel keeps flat cells, whose detail is rounding,
    // from giving large ratios.
    return (std::max(detail_a, detail_b) + pixels) / (std::min(detail_a, detail_b) + pixels);
}

// Gives two means per patch: the size of the change, then the change with its sign, positive where
// `b` is brighter. A patch that brightens by 10 throughout has 10 in both; one where half the
// pixels rise by 10 and half fall by 10 has 10 and 0.
PatchChanges patch_changes(const FrameFeatures& a, const FrameFeatures& b)
{
    if (!comparable(a, b)) return {};
    const int w = a.width;
    const int h = a.height;
    std::array<double, PATCH_COLUMNS * PATCH_ROWS> absolute{};
    std::array<double, PATCH_COLUMNS * PATCH_ROWS> level{};
    std::array<int, PATCH_COLUMNS * PATCH_ROWS> pixels{};
    std::size_t i = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, ++i) {
            const std::size_t p = patch_of(x, y, w, h);
            const int change = b.luma[i] - a.luma[i];
            absolute[p] += std::abs(change);
            level[p] += change;
            ++pixels[p];
        }
    }
    return {patch_means(absolute, pixels), patch_means(level, pixels)};
}

PatchValues patch_detail(const FrameFeatures& frame)
{
    // Compared with itself, the frame is only checked for being non-empty and having a luma plane
    // that matches its dimensions.
    if (!comparable(frame, frame)) return {};
    const int w = frame.width;
    const int h = frame.height;
    std::array<double, PATCH_COLUMNS * PATCH_ROWS> sums{};
    std::array<int, PATCH_COLUMNS * PATCH_ROWS> pixels{};
    for (int y = 0; y + 1 < h; ++y) {
        for (int x = 0; x + 1 < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                  static_cast<std::size_t>(x);
            const std::size_t p = patch_of(x, y, w, h);
            sums[p] += squared_steps(frame.luma, i, w);
            ++pixels[p];
        }
    }
    return patch_means(sums, pixels);
}

// Percentage of pixels that would have to change bin, from 0 to 100, regardless of where they are.
// Each moved pixel counts once in the bin it leaves and once in the one it enters, hence 50: if
// half of them move to another bin, the sum is 1 and the result 50. Using shares lets frames of
// different sizes be compared.
double histogram_distance(const FrameFeatures& a, const FrameFeatures& b)
{
    const auto pixels_a = static_cast<double>(a.luma.size());
    const auto pixels_b = static_cast<double>(b.luma.size());
    if (pixels_a == 0 || pixels_b == 0) return 0.0;
    double moved = 0.0;
    for (std::size_t i = 0; i < a.histogram.size(); ++i) {
        moved += std::abs(a.histogram[i] / pixels_a - b.histogram[i] / pixels_b);
    }
    return 50.0 * moved;
}

// Mean absolute difference per grid value. The length of `a` sets the loop, so `b` must be at
// least as long.
double grid_distance(const std::vector<float>& a, const std::vector<float>& b)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
    return a.empty() ? 0.0 : sum / static_cast<double>(a.size());
}

}  // namespace raze::scene_detect
