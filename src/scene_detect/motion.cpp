#include "scene_detect/motion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

namespace raze::scene_detect {
namespace {

// `plane` at half the width and height, each pixel the mean of four.
std::vector<std::uint8_t> halved(const Plane& plane)
{
    const int width = plane.width / 2;
    const int height = plane.height / 2;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) *
                                  static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* top = plane.pixels + static_cast<std::ptrdiff_t>(2 * y) * plane.width;
        const std::uint8_t* bottom = top + plane.width;
        for (int x = 0; x < width; ++x) {
            const int sum = top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1];
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)] = static_cast<std::uint8_t>((sum + 2) / 4);
        }
    }
    return out;
}

// A block of `w` by `h` pixels at (x, y), and where it was found moved.
struct Block {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};
struct Match {
    int difference = std::numeric_limits<int>::max();  // sum of absolute differences
    int dx = 0;
    int dy = 0;
};

// The best match for `block` of `a` in `b` moved by dx, dy within `reach` of
// (cx, cy) and staying inside the picture, when better than `best`. Each sum
// stops once it cannot beat the best so far.
Match best_match(const Plane& a, const Plane& b, const Block& block, int cx, int cy, int reach,
                 Match best)
{
    const int dy_first = std::max(cy - reach, -block.y);
    const int dy_last = std::min(cy + reach, a.height - block.h - block.y);
    const int dx_first = std::max(cx - reach, -block.x);
    const int dx_last = std::min(cx + reach, a.width - block.w - block.x);
    for (int dy = dy_first; dy <= dy_last; ++dy) {
        for (int dx = dx_first; dx <= dx_last; ++dx) {
            int sum = 0;
            for (int y = block.y; y < block.y + block.h && sum < best.difference; ++y) {
                const std::uint8_t* p =
                    a.pixels + static_cast<std::ptrdiff_t>(y) * a.width + block.x;
                const std::uint8_t* q =
                    b.pixels + static_cast<std::ptrdiff_t>(y + dy) * b.width + block.x + dx;
                for (int x = 0; x < block.w; ++x) sum += std::abs(p[x] - q[x]);
            }
            if (sum < best.difference) best = {sum, dx, dy};
        }
    }
    return best;
}

}  // namespace

// The match is sought on halved pictures first, then refined to the pixel, at
// a sixteenth of the cost of a full search.
double motion_miss(const Plane& picture, std::span<const Plane> references, int reach, int block)
{
    const int half_width = picture.width / 2;
    const int half_height = picture.height / 2;
    const auto half_picture = halved(picture);
    const Plane coarse_picture{half_width, half_height, half_picture.data()};
    std::vector<std::vector<std::uint8_t>> half_references;
    for (const Plane& reference : references) half_references.push_back(halved(reference));
    double total = 0.0;
    for (int y = 0; y < picture.height; y += block) {
        for (int x = 0; x < picture.width; x += block) {
            const Block fine{x, y, std::min(block, picture.width - x),
                             std::min(block, picture.height - y)};
            const Block coarse{x / 2, y / 2, std::min(block / 2, half_width - x / 2),
                               std::min(block / 2, half_height - y / 2)};
            Match best = best_match(picture, references[0], fine, 0, 0, 0, {});
            for (std::size_t r = 0; r < references.size(); ++r) {
                Match guess;
                if (coarse.w > 0 && coarse.h > 0) {
                    const Plane half_reference{half_width, half_height, half_references[r].data()};
                    guess = best_match(coarse_picture, half_reference, coarse, 0, 0, reach / 2, {});
                }
                best =
                    best_match(picture, references[r], fine, 2 * guess.dx, 2 * guess.dy, 1, best);
            }
            total += best.difference;
        }
    }
    return total / (static_cast<double>(picture.width) * picture.height);
}

double compensated_change(const Plane& picture, const Plane& reference, int reach, int block)
{
    double total = 0.0;
    for (int y = 0; y < picture.height; y += block) {
        for (int x = 0; x < picture.width; x += block) {
            const Block fine{x, y, std::min(block, picture.width - x),
                             std::min(block, picture.height - y)};
            total += best_match(picture, reference, fine, 0, 0, reach, {}).difference;
        }
    }
    return total / (static_cast<double>(picture.width) * picture.height);
}

namespace {

struct Tones {
    double mean = 0.0;
    double deviation = 0.0;
};

Tones tones(const Plane& plane)
{
    const auto n = static_cast<std::size_t>(plane.width) * static_cast<std::size_t>(plane.height);
    double sum = 0.0;
    double squares = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += plane.pixels[i];
        squares += static_cast<double>(plane.pixels[i]) * plane.pixels[i];
    }
    const double mean = n ? sum / static_cast<double>(n) : 0.0;
    return {mean,
            n ? std::sqrt(std::max(0.0, squares / static_cast<double>(n) - mean * mean)) : 0.0};
}

}  // namespace

std::vector<std::uint8_t> standardised(const Plane& plane)
{
    const auto n = static_cast<std::size_t>(plane.width) * static_cast<std::size_t>(plane.height);
    const Tones t = tones(plane);
    // A flat picture keeps its own small differences rather than its noise
    // blown up.
    const double gain = STANDARD_CONTRAST / std::max(t.deviation, 1.0);
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>(
            std::clamp(std::lround(128.0 + (plane.pixels[i] - t.mean) * gain), 0L, 255L));
    }
    return out;
}

namespace {

// The whole-picture move of `reference` by up to `reach` pixels each way that
// fits `picture` best, over the part of `picture` that stays inside, and the
// sum of absolute differences it leaves.
struct Shift {
    int dx = 0;
    int dy = 0;
    std::int64_t difference = std::numeric_limits<std::int64_t>::max();
};

Shift best_shift(const Plane& picture, const Plane& reference, int reach)
{
    const int width = picture.width;
    const int inner_width = width - 2 * reach;
    const int inner_height = picture.height - 2 * reach;
    Shift best;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            // Each sum stops once it cannot beat the best so far.
            std::int64_t sum = 0;
            for (int y = reach; y < reach + inner_height && sum < best.difference; ++y) {
                const std::uint8_t* p =
                    picture.pixels + static_cast<std::ptrdiff_t>(y) * width + reach;
                const std::uint8_t* q =
                    reference.pixels + static_cast<std::ptrdiff_t>(y + dy) * width + reach + dx;
                int row = 0;
                for (int x = 0; x < inner_width; ++x) row += std::abs(p[x] - q[x]);
                sum += row;
            }
            if (sum < best.difference) best = {dx, dy, sum};
        }
    }
    return best;
}

// The mean change of the quarter of `cell`-sided cells, within the inner
// part that `reach` leaves, whose mean level changed most once `reference`
// is moved by `shift`.
double most_changed_cells(const Plane& picture, const Plane& reference, const Shift& shift,
                          int reach, int cell)
{
    const int width = picture.width;
    const int inner_width = width - 2 * reach;
    const int inner_height = picture.height - 2 * reach;
    std::vector<double> changes;
    for (int y = reach; y + cell <= reach + inner_height; y += cell) {
        for (int x = reach; x + cell <= reach + inner_width; x += cell) {
            int sum = 0;
            for (int row = y; row < y + cell; ++row) {
                const std::uint8_t* p = picture.pixels + static_cast<std::ptrdiff_t>(row) * width;
                const std::uint8_t* q = reference.pixels +
                                        static_cast<std::ptrdiff_t>(row + shift.dy) * width +
                                        shift.dx;
                for (int column = x; column < x + cell; ++column) sum += p[column] - q[column];
            }
            changes.push_back(std::abs(sum) / static_cast<double>(cell * cell));
        }
    }
    const auto quarter = static_cast<std::ptrdiff_t>(std::max<std::size_t>(1, changes.size() / 4));
    std::partial_sort(changes.begin(), changes.begin() + quarter, changes.end(), std::greater<>());
    double most = 0.0;
    for (std::ptrdiff_t i = 0; i < quarter; ++i) most += changes[static_cast<std::size_t>(i)];
    return most / static_cast<double>(quarter);
}

}  // namespace

ShiftedChange shifted_change(const Plane& picture, const Plane& reference, int reach, int cell)
{
    const int inner_width = picture.width - 2 * reach;
    const int inner_height = picture.height - 2 * reach;
    if (inner_width <= 0 || inner_height <= 0) return {};
    // One search for the move serves both measures.
    const Shift shift = best_shift(picture, reference, reach);
    ShiftedChange change;
    change.whole =
        static_cast<double>(shift.difference) / (static_cast<double>(inner_width) * inner_height);
    if (inner_width >= cell && inner_height >= cell) {
        change.cells = most_changed_cells(picture, reference, shift, reach, cell);
    }
    return change;
}

double blend_miss(const Plane& middle, const Plane& from, const Plane& to)
{
    const auto n = static_cast<std::size_t>(middle.width) * static_cast<std::size_t>(middle.height);
    double along = 0.0;
    double length = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(to.pixels[i]) - from.pixels[i];
        along += (static_cast<double>(middle.pixels[i]) - from.pixels[i]) * d;
        length += d * d;
    }
    const double weight = length > 0.0 ? along / length : 0.0;
    double miss = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        miss += std::abs(
            middle.pixels[i] -
            (from.pixels[i] + weight * (static_cast<double>(to.pixels[i]) - from.pixels[i])));
    }
    return miss / static_cast<double>(n);
}

Detail directed_detail(const Plane& picture)
{
    double across = 0.0;
    double down = 0.0;
    std::int64_t across_pairs = 0;
    std::int64_t down_pairs = 0;
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.pixels + static_cast<std::ptrdiff_t>(y) * picture.width;
        const std::uint8_t* below = y + 1 < picture.height ? row + picture.width : nullptr;
        for (int x = 0; x < picture.width; ++x) {
            if (x + 1 < picture.width) {
                const int step = row[x + 1] - row[x];
                across += step * step;
                ++across_pairs;
            }
            if (below) {
                const int step = below[x] - row[x];
                down += step * step;
                ++down_pairs;
            }
        }
    }
    return {across_pairs > 0 ? across / static_cast<double>(across_pairs) : 0.0,
            down_pairs > 0 ? down / static_cast<double>(down_pairs) : 0.0};
}

double detail(const Plane& picture)
{
    const Detail d = directed_detail(picture);
    const auto across_pairs = static_cast<double>(picture.width - 1) * picture.height;
    const auto down_pairs = static_cast<double>(picture.width) * (picture.height - 1);
    const double pairs = across_pairs + down_pairs;
    return pairs > 0.0 ? (d.across * across_pairs + d.down * down_pairs) / pairs : 0.0;
}

bool smeared(const Plane& middle, const Plane&, const Plane&, const DetectorOptions& options)
{
    const Detail d = directed_detail(middle);
    const double weaker = std::min(d.across, d.down);
    const double stronger = std::max(d.across, d.down);
    return stronger >= options.min_smear_detail && weaker < options.max_smear_ratio * stronger;
}

bool sharper_than_a_blend(double middle, double from, double to, const DetectorOptions& options)
{
    // Rounding to whole levels adds up to about one level squared to a nearly
    // flat picture's detail (a dimmed gradient becomes steps), blend or not.
    constexpr double ROUNDING = 1.0;
    return middle > options.max_detail_ratio * 0.5 * (from + to) + ROUNDING;
}

namespace {

// Gammas tried for a change of exposure, from 1 / MAX_GAMMA to MAX_GAMMA.
constexpr double MAX_GAMMA = 3.0;
constexpr int GAMMA_STEPS = 24;

using LevelCounts = std::array<std::int64_t, 256>;
using LevelMap = std::array<std::uint8_t, 256>;
using GammaCurves = std::array<std::array<double, 256>, GAMMA_STEPS + 1>;

// 255 (level / 255)^gamma for every level and every gamma tried: the same
// for every picture, so worked out once.
const GammaCurves& gamma_curves()
{
    static const GammaCurves curves = [] {
        GammaCurves made{};
        for (int step = 0; step <= GAMMA_STEPS; ++step) {
            const double gamma = std::pow(MAX_GAMMA, 2.0 * step / GAMMA_STEPS - 1.0);
            for (std::size_t v = 0; v < 256; ++v) {
                made[static_cast<std::size_t>(step)][v] =
                    255.0 * std::pow(static_cast<double>(v) / 255.0, gamma);
            }
        }
        return made;
    }();
    return curves;
}

LevelCounts level_counts(const Plane& plane)
{
    const auto n = static_cast<std::size_t>(plane.width) * static_cast<std::size_t>(plane.height);
    LevelCounts counts{};
    for (std::size_t i = 0; i < n; ++i) ++counts[plane.pixels[i]];
    return counts;
}

// Each level of a picture whose levels are counted in `have` mapped to the
// level that holds the middle rank of its pixels in one counted in `want`
// (ranks doubled to stay whole): the one rising curve that gives the first
// the tones of the second.
LevelMap rank_matched(const LevelCounts& have, const LevelCounts& want)
{
    LevelMap level{};
    std::int64_t below = 0;
    std::int64_t wanted_below = 0;
    std::size_t u = 0;
    for (std::size_t v = 0; v < 256; ++v) {
        const std::int64_t middle = 2 * below + have[v];
        while (u < 255 && 2 * (wanted_below + want[u]) <= middle) wanted_below += want[u++];
        level[v] = static_cast<std::uint8_t>(u);
        below += have[v];
    }
    return level;
}

// The curve of gain, offset and gamma closest to `matched` over the levels
// counted in `have`. The light, the iris and the camera's gamma give such a
// smooth curve; a picture of a few flat colours whose levels moved each their
// own way (bars recoloured) matches tone for tone but fits none. Levels
// matched to black or white are clipped and fit any curve that reaches them.
LevelMap exposure_curve(const LevelCounts& have, const LevelMap& matched)
{
    LevelMap best{};
    double least = std::numeric_limits<double>::infinity();
    for (const auto& x : gamma_curves()) {
        // Weighted least squares of the matched level on x = level^gamma.
        double weights = 0.0, xs = 0.0, ys = 0.0, xxs = 0.0, xys = 0.0;
        for (std::size_t v = 0; v < 256; ++v) {
            const auto w = static_cast<double>(have[v]);
            if (w == 0.0 || matched[v] == 0 || matched[v] == 255) continue;
            weights += w;
            xs += w * x[v];
            ys += w * matched[v];
            xxs += w * x[v] * x[v];
            xys += w * x[v] * matched[v];
        }
        const double spread = weights * xxs - xs * xs;
        const double gain = spread > 0.0 ? (weights * xys - xs * ys) / spread : 1.0;
        const double offset = weights > 0.0 ? (ys - gain * xs) / weights : 0.0;
        LevelMap curve{};
        double miss = 0.0;
        for (std::size_t v = 0; v < 256; ++v) {
            curve[v] =
                static_cast<std::uint8_t>(std::clamp(std::lround(offset + gain * x[v]), 0L, 255L));
            miss += static_cast<double>(have[v]) * std::abs(curve[v] - matched[v]);
        }
        if (miss < least) {
            least = miss;
            best = curve;
        }
    }
    return best;
}

// `from`, whose levels are counted in `have`, given the tones of a picture
// of the same size whose levels are counted in `want` through the curve of
// exposure that fits them best.
std::vector<std::uint8_t> tones_matched(const Plane& from, const LevelCounts& have,
                                        const LevelCounts& want)
{
    const LevelMap curve = exposure_curve(have, rank_matched(have, want));
    const auto n = static_cast<std::size_t>(from.width) * static_cast<std::size_t>(from.height);
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = curve[from.pixels[i]];
    return out;
}

}  // namespace

double exposure_left(const Plane& picture, const Plane& reference, int reach)
{
    // Each picture's levels and contrast, counted once for both ways round.
    struct Counted {
        const Plane& plane;
        LevelCounts levels;
        double contrast;
    };
    const Counted now{picture, level_counts(picture), tones(picture).deviation};
    const Counted then{reference, level_counts(reference), tones(reference).deviation};
    if (std::min(now.contrast, then.contrast) < MIN_EXPOSURE_CONTRAST) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Only the whole picture's change is read; the cells are a side product.
    constexpr int CELL = 4;
    // Each way round: a level clipped in one picture is one level there, and
    // only the other picture's tones can be mapped onto it.
    const auto left = [&](const Counted& to, const Counted& from) {
        const auto mapped = tones_matched(from.plane, from.levels, to.levels);
        return shifted_change(to.plane, {from.plane.width, from.plane.height, mapped.data()}, reach,
                              CELL)
                   .whole *
               STANDARD_CONTRAST / to.contrast;
    };
    return std::min(left(now, then), left(then, now));
}

bool exposed_otherwise(const Plane&, const Plane& from, const Plane& to,
                       const DetectorOptions& options)
{
    const auto n = static_cast<std::size_t>(from.width) * static_cast<std::size_t>(from.height);
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += std::abs(to.pixels[i] - from.pixels[i]);
    const double change = n ? static_cast<double>(sum) / static_cast<double>(n) : 0.0;
    return exposure_left(to, from, from.width / options.film_reach_divisor) <
           options.exposure_share * change;
}

bool made_of_moved_parts(const Plane& middle, const Plane& from, const Plane& to,
                         const DetectorOptions& options)
{
    const Plane ends[] = {from, to};
    return motion_miss(middle, ends, middle.width / options.motion_reach_divisor,
                       options.motion_block) <
           options.max_motion_miss * blend_miss(middle, from, to);
}

}  // namespace raze::scene_detect
