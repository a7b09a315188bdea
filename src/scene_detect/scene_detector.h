#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/config.h"
#include "scene_detect/cut_rule.h"
#include "scene_detect/dissolves.h"
#include "scene_detect/fields.h"
#include "scene_detect/frame_source.h"
#include "scene_detect/options.h"
#include "scene_detect/picture.h"
#include "scene_detect/position.h"
#include "scene_detect/scene_assembly.h"

// The detection core: analysis pictures in, scenes out, one frame at a time.
// The cut rule (cut_rule.h) and the dissolve finder (dissolves.h) see every
// frame in one pass; scene assembly (scene_assembly.h) joins their findings.
namespace raze::scene_detect {

// What a pass keeps for reviewing its findings without decoding again: the
// cut rule's scores and strength of every frame (64 bytes a frame, some 6.9 MB
// for an hour at 30 frames a second) and the dissolves as found, which take
// pictures to find and are kept as they are.
struct DetectionRecord {
    DetectorOptions options;
    std::vector<FrameScores> frames;
    std::vector<double> strengths;  // CutFinder::strengths
    std::vector<Transition> dissolves;
    // Cuts and dissolves that came close (CutFinder::near_misses,
    // DissolveFinder::near_misses), by first frame.
    std::vector<NearMiss> near_misses;
    // The frames the learned scorer was asked about (CutFinder::scored).
    std::vector<ScoredNearMiss> scored;
    // Per frame of a pass that met interlaced frames, whether the frame's
    // earlier field still shows the frame before (earlier_field_behind);
    // empty when every frame was progressive.
    std::vector<bool> earlier_field_behind;
};

// Whether the cut at `frame` found by the pass of `record` lies between the
// two fields of that frame: its earlier field still shows the outgoing shot.
bool cut_between_fields(const DetectionRecord& record, std::int64_t frame);

// The scenes of a pass decided again at `sensitivity` (MIN_SENSITIVITY to
// MAX_SENSITIVITY, see CutFinder::strengths): at 1 exactly the scenes the pass
// gave; higher finds every cut a lower one finds, and more. A pure function of
// its arguments.
SceneList scenes_at_sensitivity(const DetectionRecord& record, double sensitivity);

// Called for each decoded frame with its analysis picture and position.
using FrameCallback = std::function<void(const Picture& picture, const Position& position)>;

class SceneDetector {
public:
    // Throws InvalidValueError when an option lies outside its range.
    explicit SceneDetector(const DetectorOptions& options = {});

    // Cuts on the size of the colour change between neighbouring frames, at
    // `threshold` (0-255, content_score), when it also stands out from the
    // neighbours' luma changes. Add the detectors before the first frame.
    void add_content_detector(double threshold = base::CONTENT_DETECTOR_THRESHOLD);
    // Cuts on how far a frame's luma change stands above its neighbours'.
    void add_adaptive_detector();

    // Runs the detectors over every frame of `video` in one pass, calling
    // `callback` (when given) after each frame; an exception from the callback
    // ends the pass and propagates unchanged. Then scene_list() holds the result.
    void detect(FrameSource& video, const FrameCallback& callback = {});
    const SceneList& scene_list() const { return scenes_; }

    // The same one frame at a time, for pictures from elsewhere: feed frames in
    // presentation order, then finish() to get the scenes.
    void push(const Picture& picture);
    // An interlaced frame: analysed by its later field (see fields.h), its
    // earlier field kept for telling a cut between the two.
    void push(const FieldPair& frame);
    const SceneList& finish();

    std::int64_t frames_seen() const { return frames_; }
    // After finish(): what the pass keeps for scenes_at_sensitivity.
    const DetectionRecord& record() const { return record_; }

private:
    CutEvents events();

    DetectorOptions options_;
    CutRules rules_;
    // Made at the first frame, once the detectors are known.
    std::optional<CutFinder> cuts_;
    std::optional<DissolveFinder> dissolves_;
    std::int64_t frames_ = 0;
    SceneList scenes_;
    DetectionRecord record_;
    std::vector<bool> earlier_field_behind_;
    // The later field of the frame before, when it was interlaced.
    Picture previous_later_;
    std::int64_t previous_later_frame_ = -1;
};

}  // namespace raze::scene_detect
