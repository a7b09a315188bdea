#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "scene_detect/motion.h"
#include "scene_detect/options.h"
#include "scene_detect/scores.h"
#include "scene_detect/transition.h"

// Finds dissolves, fades and dips in the stream of frames.
namespace raze::scene_detect {

// A frame is at the heart of a dissolve when, at some half-width k, the frames
// k before and k after differ clearly, the frame lies near their midpoint (a
// blend), neither side drifts much over the next k frames (steady motion such
// as a pan drifts as much as it changes) or, when both move, they drift
// clearly less together than the span changes, and no single step carries
// the change (that is a cut). Where both sides move about as fast as the
// blend changes, the frame's fine detail still shows the middle: a blend of
// two unrelated pictures holds less than either. A run of such frames is then
// fitted with a linear ramp from the outgoing to the incoming picture, which
// gives the bounds, or, over a long dissolve, by the dip of the fine detail
// through it, which motion leaves alone; a poor fit, a middle frame made of
// moved parts of the ends, or a short ramp whose middle keeps the fine detail
// a blend would lose, is motion; a ramp between one picture in two exposures,
// or one that fits exactly while the detail dips elsewhere, is the light
// changing.
class DissolveFinder {
public:
    explicit DissolveFinder(const DetectorOptions& options);

    // Frame `frame` (frames come in order from 0).
    void push(std::int64_t frame, const FrameFeatures& features);
    // A hard cut at `frame`, or a step of exposure the cut rule ruled out as
    // one: no dissolve fit reaches across it.
    void note_cut(std::int64_t frame);
    // Frames [first, last) only interrupted the picture (a flash): dissolve
    // fits leave them out.
    void note_interruption(std::int64_t first, std::int64_t last);
    // The dissolves of all frames pushed, in time order.
    std::vector<Transition> finish();
    // Dissolves whose ramp fitted nearly well enough (within twice
    // max_fit_error), in time order.
    const std::vector<NearMiss>& near_misses() const { return near_misses_; }

private:
    std::size_t index(std::int64_t frame) const;
    const std::vector<float>& grid(std::int64_t frame) const { return grids_[index(frame)]; }
    float brightness(std::int64_t frame) const { return brightness_[index(frame)]; }
    double details(std::int64_t frame) const { return details_[index(frame)]; }
    bool black(std::int64_t frame) const { return is_black(brightness(frame), options_); }
    std::int64_t oldest() const;
    bool interrupted(std::int64_t frame) const;

    struct Heart {
        int half_width = 0;      // 0: not at the heart of a dissolve
        bool by_detail = false;  // seen in the fine detail only, not on the grid
    };
    Heart heart(std::int64_t u) const;
    void step(std::int64_t u);
    double progress(const std::vector<float>& a, const std::vector<float>& b, std::int64_t i) const;
    void close();
    struct Fit {
        std::int64_t start = 0;
        std::int64_t end = 0;
        double error = 0.0;
    };
    Fit widening_fit(std::int64_t lo, std::int64_t hi, std::int64_t left_limit,
                     std::int64_t right_limit, std::int64_t centre) const;
    Fit detail_fit(std::int64_t lo, std::int64_t hi, std::int64_t centre) const;
    // How far the detail over lo..hi misses a blend's through [s, e].
    double detail_miss(std::int64_t lo, std::int64_t hi, std::int64_t s, std::int64_t e) const;
    void note_way_into_black(std::int64_t from);
    using MiddleTest = bool (*)(const Plane& middle, const Plane& from, const Plane& to,
                                const DetectorOptions& options);
    bool middle_is(MiddleTest test, std::int64_t a, std::int64_t b) const;
    void fit(std::int64_t lo, std::int64_t hi, std::int64_t centre, std::vector<double>& ramp,
             std::int64_t& start, std::int64_t& end, double& error) const;

    DetectorOptions options_;
    std::vector<int> half_widths_;  // tried in turn, smallest first
    std::int64_t lag_ = 0;          // frames of lookahead before a frame is judged
    std::vector<std::vector<float>> grids_;
    std::vector<std::vector<std::uint8_t>> lumas_;  // analysis luma plane of each frame
    int picture_width_ = 0;                         // of the analysis pictures
    std::vector<float> brightness_;                 // lit of each frame
    std::vector<double> details_;                   // fine detail of each frame
    std::int64_t newest_ = -1;
    std::int64_t next_ = 0;
    bool open_ = false;
    std::int64_t first_ = 0;
    std::int64_t last_ = 0;
    int width_ = 0;
    // Some heart of the open run was found on the grid, or in the detail only.
    bool seen_on_grid_ = false;
    bool seen_in_detail_ = false;
    std::deque<std::int64_t> cuts_;  // hard cuts still inside the ring
    std::deque<std::pair<std::int64_t, std::int64_t>> interruptions_;  // flashes, likewise
    std::vector<Transition> found_;
    std::vector<NearMiss> near_misses_;
    double last_error_ = 0.0;  // fit error of found_.back()
};

}  // namespace raze::scene_detect
