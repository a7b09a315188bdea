#pragma once

#include <array>
#include <cstddef>
#include <memory>

// A small learned model that decides whether a frame the cut rule nearly took
// is a cut, from what the rule measured of it (cut_rule.h): jump cuts within
// one set-up, whose change stays local, and cuts into and out of whole-frame
// motion look to each hand-made measure alone like the things the vetoes rule
// out. Its weights come from tools/train_cut_scorer.py.
namespace raze::scene_detect {

// What the scorer is told of a frame, all measured against the frame before
// and most as logarithms of ratios to the neighbours' level (see CutFinder).
enum class CutFeature {
    strength,       // the strongest rule before the vetoes
    luma_ratio,     // luma change over the neighbours'
    luma,           // luma change
    content,        // colour change
    layout_ratio,   // colour layout change over the neighbours'
    tones_ratio,    // tone change over the neighbours'
    concentration,  // change_concentration (not a logarithm)
    strokes,        // stroke_ratio
    moved_share,    // change left by moved blocks over the luma change
    motion_ratio,   // change left by moved blocks over the neighbours' luma change
    cadence,        // 1 in a cadence, else 0
    film_ratio,     // in a cadence: shifted change over the neighbours'
    cells_ratio,    // in a cadence: change in the most changed cells over the neighbours'
    film_motion,    // in a cadence: the same motion test on the standardised pictures
    flash,          // the most alike pair across the frame, over the luma change
    tones_back,     // the most alike tones across the frame, over the tone change
};
inline constexpr std::size_t CUT_FEATURES = 16;
using CutFeatures = std::array<float, CUT_FEATURES>;

// The names of the features, in order, as the training data's columns.
extern const std::array<const char*, CUT_FEATURES> CUT_FEATURE_NAMES;

// The model, run through OpenCV's DNN module. Each scorer owns its network,
// built from the weights compiled in, so scorers in separate passes share
// nothing.
class CutScorer {
public:
    CutScorer();
    CutScorer(const CutScorer& other);
    CutScorer& operator=(const CutScorer& other);
    CutScorer(CutScorer&&) noexcept;
    CutScorer& operator=(CutScorer&&) noexcept;
    ~CutScorer();

    // How likely (0-1) a frame with `features` is a cut. Each input is held
    // within the range the training data spanned.
    double probability(const CutFeatures& features);

private:
    struct Model;
    std::unique_ptr<Model> model_;
};

}  // namespace raze::scene_detect
