#include <gtest/gtest.h>

#include <algorithm>

#include "scene_detect/cut_scorer.h"
#include "scene_detect/cut_scorer_weights.h"

namespace raze::scene_detect {
namespace {

// The network built from the compiled-in weights gives what the training
// script computed for one of its rows: the weights are read in the order the
// script wrote them, and the inputs are the features it chose. A copy builds
// a network of its own that agrees.
TEST(CutScorer, GivesTheTrainingScriptsProbability)
{
    CutFeatures features{};
    std::copy(cut_scorer_weights::CHECK_FEATURES.begin(), cut_scorer_weights::CHECK_FEATURES.end(),
              features.begin());
    CutScorer scorer;
    EXPECT_NEAR(scorer.probability(features), cut_scorer_weights::CHECK_PROBABILITY, 1e-5);
    CutScorer copy = scorer;
    EXPECT_NEAR(copy.probability(features), cut_scorer_weights::CHECK_PROBABILITY, 1e-5);

    CutFeatures calm = features;
    calm[static_cast<std::size_t>(CutFeature::strength)] = -3.0f;   // a twentieth of a cut
    calm[static_cast<std::size_t>(CutFeature::luma_ratio)] = 0.0f;  // as the neighbours change
    calm[static_cast<std::size_t>(CutFeature::layout_ratio)] = 0.0f;
    EXPECT_LT(scorer.probability(calm), cut_scorer_weights::THRESHOLD);
}

}  // namespace
}  // namespace raze::scene_detect
