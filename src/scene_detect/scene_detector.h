#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/config.h"
#include "scene_detect/frame_source.h"
#include "scene_detect/position.h"
#include "scene_detect/scores.h"

// The detection core: analysis pictures in, scenes out, one frame at a time.
namespace raze::scene_detect {

// Cuts on the size of the colour change between neighbouring frames: the mean
// of the hue, saturation and value differences, 0-255 (content_score).
struct ContentOptions {
    double threshold = base::CONTENT_DETECTOR_THRESHOLD;
    // A frame over the threshold must also stand out from its neighbours by
    // this factor (adaptive ratio), or heavy motion would read as cuts.
    double min_ratio = 1.5;
};

// Cuts on how far a frame's luma change (luma_score) stands above the changes
// of the frames around it: the ratio to the mean of the larger half of its
// neighbours' scores, which repeated frames (score 0) cannot pull down.
struct AdaptiveOptions {
    double threshold = 2.5;  // ratio at which a frame is a cut
    int window = 3;          // neighbours on each side, 1 to 8
    double min_score = 2.0;  // luma levels; below this a change is noise
};

// One edit as the detector finds it: frames [first, last) are the transition;
// for a hard cut first == last, the first frame of the incoming shot.
struct Transition {
    std::int64_t first = 0;
    std::int64_t last = 0;
    bool from_black = false;  // the outgoing picture is black
    bool to_black = false;    // the incoming picture is black
};

// (start, end) of each scene in time order, end exclusive; the detector
// reports FrameTime positions.
using SceneList = std::vector<std::pair<Position, Position>>;

// Called for each decoded frame with its analysis picture and position.
using FrameCallback = std::function<void(const Picture& picture, const Position& position)>;

class SceneDetector {
public:
    SceneDetector();
    ~SceneDetector();
    SceneDetector(const SceneDetector&) = delete;
    SceneDetector& operator=(const SceneDetector&) = delete;

    void add_content_detector(double threshold);
    void add_adaptive_detector(const AdaptiveOptions& options = {});

    // Runs the detectors over every frame of `video` in one pass, calling
    // `callback` (when given) after each frame; an exception from the callback
    // ends the pass and propagates unchanged. Then scene_list() holds the result.
    void detect(FrameSource& video, const FrameCallback& callback = {});
    const SceneList& scene_list() const { return scenes_; }

    // The same one frame at a time, for pictures from elsewhere: feed frames in
    // presentation order, then finish() to get the scenes.
    void push(const Picture& picture);
    const SceneList& finish();

    std::int64_t frames_seen() const { return frames_; }

private:
    struct Slot;
    class Dissolves;

    Slot& slot(std::int64_t frame);
    const Slot& slot(std::int64_t frame) const;
    void decide_cut(std::int64_t frame);
    bool interrupted(std::int64_t frame, double score) const;
    double adaptive_ratio(std::int64_t frame) const;

    std::optional<ContentOptions> content_;
    std::optional<AdaptiveOptions> adaptive_;
    std::vector<Slot> ring_;
    std::int64_t frames_ = 0;
    std::int64_t decided_ = 0;  // frames before this one have been judged for cuts
    std::vector<Transition> cuts_;
    std::unique_ptr<Dissolves> dissolves_;
    SceneList scenes_;
};

// Turns transitions into scenes over `frames` frames: fades from black at the
// head and to black at the tail go, a fade to black and a fade from black
// around black frames become one transition, and cuts inside a dissolve go.
SceneList scenes_from_transitions(std::vector<Transition> cuts, std::vector<Transition> dissolves,
                                  std::int64_t frames);

}  // namespace raze::scene_detect
