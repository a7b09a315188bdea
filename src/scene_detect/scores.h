#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "scene_detect/picture.h"

// Per-frame measurements of the detectors. Pure functions over analysis
// pictures; nothing here keeps state between frames.
namespace raze::scene_detect {

inline constexpr int HISTOGRAM_BINS = 32;

// What the detectors look at for one frame: hue (0-179), saturation, value
// and luma planes at the analysis size, and a coarse grid of mean RGB that
// changes slowly under motion but linearly through a dissolve.
struct FrameFeatures {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> hue;
    std::vector<std::uint8_t> saturation;
    std::vector<std::uint8_t> value;
    std::vector<std::uint8_t> luma;
    std::vector<float> grid;
    // Pixels per luma level band (HISTOGRAM_BINS bands of equal width).
    std::array<int, HISTOGRAM_BINS> histogram{};
    // How lit the picture is, in whatever colour: the highest mean of any
    // colour channel in any grid cell but the LIT_CELLS_IGNORED most lit ones.
    // A black frame has no channel lit anywhere but perhaps in a burnt-in
    // timecode window or a logo; luma would not do: saturated blue at half
    // level has a luma of 15.
    float lit = 0.0f;
};

inline constexpr int GRID_COLUMNS = 8;
inline constexpr int GRID_ROWS = 5;
// Grid cells that may stay lit in a black frame: a burnt-in timecode window
// or a logo covers up to three of the forty.
inline constexpr int LIT_CELLS_IGNORED = 3;

// Fills `out` from `picture`, reusing its storage.
void extract_features(const Picture& picture, FrameFeatures& out);

// Mean of the per-channel absolute differences of hue, saturation and value,
// 0-255 scale. Hue is compared around the colour circle and weighted down for
// nearly grey pixels, whose hue is noise.
double content_score(const FrameFeatures& a, const FrameFeatures& b);

// Mean absolute luma difference, 0-255.
double luma_score(const FrameFeatures& a, const FrameFeatures& b);

// Share (0-1) of the luma change between two frames that falls in the quarter
// of grid cells that changed most: near 1 when only part of the picture
// changed (a caption appearing), far lower when the whole picture did.
double change_concentration(const FrameFeatures& a, const FrameFeatures& b);

// How many times more fine detail (squared luma steps between neighbouring
// pixels) the quarter of grid cells that changed most holds in one of two
// frames than in the other, 1 or more. Strokes of text appearing or vanishing
// in place (a caption) add or take away much detail there; a subject that
// moved or changed its pose leaves about as much as it found.
double stroke_ratio(const FrameFeatures& a, const FrameFeatures& b);

// A finer grid than the colour layout's: a patch is about the size of a face
// in a corner box, or of a hand, at the analysis size.
inline constexpr int PATCH_COLUMNS = 16;
inline constexpr int PATCH_ROWS = 9;
using PatchValues = std::array<float, PATCH_COLUMNS * PATCH_ROWS>;

// How each patch changed from frame `a` to frame `b`: the mean absolute luma
// change (0-255), and the change of its mean level (-255-255). Strokes drawn
// over a picture (a caption) move the level by as much as they change it; a
// picture replaced by another of its kind (a face in another pose) brightens
// some pixels and darkens others.
struct PatchChanges {
    PatchValues absolute{};
    PatchValues level{};
};
PatchChanges patch_changes(const FrameFeatures& a, const FrameFeatures& b);

// Fine detail of each patch of a frame: the mean squared luma step between
// neighbouring pixels (to the right and below).
PatchValues patch_detail(const FrameFeatures& frame);

// Share (0-100) of the pixels whose luma band would have to change to turn
// one frame's histogram into the other's: what moves and what merely
// changes place leave it alone, a picture of other tones does not.
double histogram_distance(const FrameFeatures& a, const FrameFeatures& b);

// Mean absolute difference of the coarse grids, 0-255.
double grid_distance(const std::vector<float>& a, const std::vector<float>& b);

}  // namespace raze::scene_detect
