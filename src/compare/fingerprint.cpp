#include "compare/fingerprint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "errors/errors.h"
#include "scene_detect/frame_source.h"

namespace raze::compare {
namespace {

// Rows sampled per cell: enough to average away noise and grain, few enough
// that reading them costs little beside decoding a large picture.
constexpr int ROWS_PER_CELL = 16;

// Robust spread: the median absolute deviation scaled to a standard
// deviation for normally distributed values.
constexpr double MAD_TO_SIGMA = 1.4826;
constexpr double STEPS_PER_SIGMA = 16.0;
// The least spread a frame is taken to have, eight 8-bit levels in 16-bit
// units: a frame flatter than that (fine texture, a fade near black) keeps
// its small differences small rather than amplifying coding noise into a
// pattern. Scaling a texture of single-pixel detail moves its cell means by
// a level or so, which at less spread would outweigh a frame's motion.
constexpr double LEAST_SIGMA = 2048.0;

template <typename Sample> CellMeans plane_means(const scene_detect::LumaPlane& plane)
{
    // Means in 16 bits: the sums over 2^bits - 1, times 65535.
    const double full_scale = 65535.0 / static_cast<double>((std::int64_t{1} << plane.bits) - 1);
    CellMeans means{};
    for (int row = 0; row < GRID_ROWS; ++row) {
        const int top = plane.height * row / GRID_ROWS;
        const int bottom = std::max(top + 1, plane.height * (row + 1) / GRID_ROWS);
        const int step = std::max(1, (bottom - top) / ROWS_PER_CELL);
        std::array<std::uint64_t, GRID_COLUMNS> sums{};
        std::int64_t lines = 0;
        for (int y = top; y < bottom && y < plane.height; y += step, ++lines) {
            const auto* line = reinterpret_cast<const Sample*>(
                plane.data + static_cast<std::ptrdiff_t>(y) * plane.linesize);
            for (int column = 0; column < GRID_COLUMNS; ++column) {
                const int left = plane.width * column / GRID_COLUMNS;
                const int right = std::max(left + 1, plane.width * (column + 1) / GRID_COLUMNS);
                std::uint32_t sum = 0;  // at most 4096 samples of 16 bits
                for (int x = left; x < right && x < plane.width; ++x) sum += line[x];
                sums[static_cast<std::size_t>(column)] += sum;
            }
        }
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            const int left = plane.width * column / GRID_COLUMNS;
            const int right = std::max(left + 1, plane.width * (column + 1) / GRID_COLUMNS);
            const auto count = static_cast<double>(std::max<std::int64_t>(1, lines)) *
                               static_cast<double>(std::min(right, plane.width) - left);
            means.cells[static_cast<std::size_t>(row * GRID_COLUMNS + column)] =
                static_cast<std::uint16_t>(std::clamp(
                    std::lround(static_cast<double>(sums[static_cast<std::size_t>(column)]) /
                                count * full_scale),
                    0L, 65535L));
        }
    }
    return means;
}

CellMeans luma_means(const scene_detect::LumaPlane& plane)
{
    return plane.bytes_per_sample == 1 ? plane_means<std::uint8_t>(plane)
                                       : plane_means<std::uint16_t>(plane);
}

// For pictures without a plain luma plane: the analysis picture's luma
// (BT.601 weights in 8 bits), then the same cells.
CellMeans rgb_means(const scene_detect::Picture& picture, std::vector<std::uint8_t>& luma)
{
    luma.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* rgb =
            picture.rgb.data() + static_cast<std::ptrdiff_t>(y) * picture.stride;
        for (int x = 0; x < picture.width; ++x, rgb += 3) {
            luma[static_cast<std::size_t>(y * picture.width + x)] =
                static_cast<std::uint8_t>((77 * rgb[0] + 150 * rgb[1] + 29 * rgb[2]) >> 8);
        }
    }
    return luma_means(
        scene_detect::LumaPlane{luma.data(), picture.width, picture.width, picture.height, 1, 8});
}

}  // namespace

Fingerprint fingerprint_of(const CellMeans& means, const CellMask& mask)
{
    std::vector<double> values;
    values.reserve(CELLS);
    for (std::size_t i = 0; i < means.cells.size(); ++i) {
        if (mask[i]) values.push_back(means.cells[i]);
    }
    Fingerprint print;
    print.cells.fill(128);
    if (values.empty()) return print;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    const double median = *middle;
    double total_deviation = 0.0;
    for (double& value : values) {
        value = std::abs(value - median);
        total_deviation += value;
    }
    std::nth_element(values.begin(), middle, values.end());
    // Where more than half the cells share one value (a frame mostly black),
    // the mean deviation stands in for the median one.
    double sigma = *middle * MAD_TO_SIGMA;
    if (sigma <= 0.0) sigma = total_deviation / static_cast<double>(values.size());
    sigma = std::max(sigma, LEAST_SIGMA);
    for (std::size_t i = 0; i < means.cells.size(); ++i) {
        if (!mask[i]) continue;
        const double steps = (means.cells[i] - median) / sigma * STEPS_PER_SIGMA;
        print.cells[i] = static_cast<std::uint8_t>(std::clamp(std::lround(steps) + 128L, 0L, 255L));
    }
    return print;
}

Fingerprints fingerprints_of(const PictureCells& picture, const CellMask& mask)
{
    Fingerprints prints;
    prints.reserve(picture.size());
    for (const CellMeans& means : picture) prints.push_back(fingerprint_of(means, mask));
    return prints;
}

int distance(const Fingerprint& a, const Fingerprint& b)
{
#if defined(__SSE2__)
    const __m128i cap = _mm_set1_epi8(static_cast<char>(CELL_CAP));
    const __m128i dead_zone = _mm_set1_epi8(static_cast<char>(CELL_DEAD_ZONE));
    __m128i total = _mm_setzero_si128();
    for (int i = 0; i < CELLS; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.cells.data() + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.cells.data() + i));
        const __m128i difference =
            _mm_subs_epu8(_mm_or_si128(_mm_subs_epu8(x, y), _mm_subs_epu8(y, x)), dead_zone);
        total =
            _mm_add_epi64(total, _mm_sad_epu8(_mm_min_epu8(difference, cap), _mm_setzero_si128()));
    }
    return _mm_cvtsi128_si32(total) + _mm_extract_epi16(total, 4);
#else
    int total = 0;
    for (int i = 0; i < CELLS; ++i) {
        total += std::clamp(std::abs(a.cells[i] - b.cells[i]) - CELL_DEAD_ZONE, 0, CELL_CAP);
    }
    return total;
#endif
}

PictureCells read_picture_cells(const std::string& path, const FrameProgress& progress)
{
    scene_detect::FrameSource source(path);
    PictureCells cells;
    scene_detect::Picture picture;
    std::vector<std::uint8_t> luma;
    while (source.next_frame()) {
        if (const auto plane = source.luma_plane()) {
            cells.push_back(luma_means(*plane));
        } else {
            source.scale_into(picture);
            cells.push_back(rgb_means(picture, luma));
        }
        if (progress && !progress(static_cast<std::int64_t>(cells.size()))) {
            throw CancelledError("Cancelled by user.");
        }
    }
    return cells;
}

}  // namespace raze::compare
