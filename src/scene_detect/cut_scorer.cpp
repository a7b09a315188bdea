/*
 * Scores one frame's measurements with a small feed-forward network assembled in code from
 * compiled-in arrays. Layers are chained in the order they are added, so that order is the path of
 * the data, ending in a sigmoid. Scoring writes into an input row kept beside the network, so
 * calls on one scorer must not overlap.
 */
#include "scene_detect/cut_scorer.h"

#include <algorithm>
#include <span>

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include "scene_detect/cut_scorer_weights.h"

namespace raze::scene_detect {
namespace {

namespace weights = cut_scorer_weights;

// A fully connected layer of `outputs` units over the previous layer's
// outputs, its weights row by row (one row per unit).
void add_connected(cv::dnn::Net& net, const char* name, int outputs, std::span<const float> matrix,
                   std::span<const float> bias)
{
    cv::dnn::LayerParams layer;
    layer.name = name;
    layer.type = "InnerProduct";
    layer.set("num_output", outputs);
    layer.set("bias_term", true);
    // The matrix size must be a multiple of `outputs`: 48 weights for 8 units give 6 inputs.
    const int inputs = static_cast<int>(matrix.size()) / outputs;
    // The layer keeps the blobs; clone so that it owns its copy.
    layer.blobs.push_back(
        cv::Mat(outputs, inputs, CV_32F, const_cast<float*>(matrix.data())).clone());
    layer.blobs.push_back(cv::Mat(1, outputs, CV_32F, const_cast<float*>(bias.data())).clone());
    net.addLayerToPrev(layer.name, layer.type, layer);
}

void add_activation(cv::dnn::Net& net, const char* name, const char* type)
{
    cv::dnn::LayerParams layer;
    layer.name = name;
    layer.type = type;
    net.addLayerToPrev(layer.name, layer.type, layer);
}

cv::dnn::Net build_net()
{
    cv::dnn::Net net;
    // With HIDDEN at 0 the output unit reads the inputs directly, so OUTPUT_WEIGHTS then needs one
    // weight per input, not per hidden unit.
    if constexpr (weights::HIDDEN > 0) {
        add_connected(net, "hidden", weights::HIDDEN, weights::HIDDEN_WEIGHTS,
                      weights::HIDDEN_BIAS);
        add_activation(net, "hidden_relu", "ReLU");
    }
    add_connected(net, "output", 1, weights::OUTPUT_WEIGHTS, weights::OUTPUT_BIAS);
    add_activation(net, "probability", "Sigmoid");
    return net;
}

}  // namespace

const std::array<const char*, CUT_FEATURES> CUT_FEATURE_NAMES = {
    "strength",      "luma_ratio",  "luma",        "content",      "layout_ratio", "tones_ratio",
    "concentration", "strokes",     "moved_share", "motion_ratio", "cadence",      "film_ratio",
    "cells_ratio",   "film_motion", "flash",       "tones_back"};

struct CutScorer::Model {
    cv::dnn::Net net = build_net();
    cv::Mat input = cv::Mat(1, static_cast<int>(weights::INPUTS.size()), CV_32F);
};

CutScorer::CutScorer() : model_(std::make_unique<Model>()) {}

// Builds afresh because copying a cv::dnn::Net or cv::Mat shares the underlying data.
CutScorer::CutScorer(const CutScorer&) : model_(std::make_unique<Model>()) {}

CutScorer& CutScorer::operator=(const CutScorer&)
{
    model_ = std::make_unique<Model>();
    return *this;
}

// Defaulted here, where Model is complete, as unique_ptr's deleter requires. A moved-from scorer
// has no model and must be assigned before scoring.
CutScorer::CutScorer(CutScorer&&) noexcept = default;
CutScorer& CutScorer::operator=(CutScorer&&) noexcept = default;
CutScorer::~CutScorer() = default;

double CutScorer::probability(const CutFeatures& features)
{
    // INPUTS maps columns to features, while the bounds go by column: if INPUTS[0] were 2,
    // features[2] would be clamped to LOWEST[0]..HIGHEST[0].
    for (std::size_t i = 0; i < weights::INPUTS.size(); ++i) {
        model_->input.at<float>(0, static_cast<int>(i)) =
            std::clamp(features[static_cast<std::size_t>(weights::INPUTS[i])], weights::LOWEST[i],
                       weights::HIGHEST[i]);
    }
    model_->net.setInput(model_->input);
    const cv::Mat out = model_->net.forward();
    return out.at<float>(0, 0);
}

}  // namespace raze::scene_detect
