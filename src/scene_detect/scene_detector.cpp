/*
 * Runs detection in one pass: each picture goes through the cut finder into the dissolve finder,
 * and judging the cuts sends events back to the dissolve finder. The first push builds both
 * finders from the options and rules set by then, so detectors have to be added earlier. finish()
 * makes the final judging call, fills the record and assembles the scenes; detect() wraps push and
 * finish around a frame source.
 */
#include "scene_detect/scene_detector.h"

#include <algorithm>

namespace raze::scene_detect {

SceneDetector::SceneDetector(const DetectorOptions& options) : options_(options)
{
    check_options(options_);
}

void SceneDetector::add_content_detector(double threshold)
{
    // Tried on a copy first, so a threshold that check_options throws on leaves options_ and
    // rules_ as they were.
    DetectorOptions changed = options_;
    changed.content_threshold = threshold;
    check_options(changed);
    options_ = changed;
    rules_.content = true;
}

void SceneDetector::add_adaptive_detector()
{
    rules_.adaptive = true;
}

CutEvents SceneDetector::events()
{
    const auto bound = [this](std::int64_t frame) { dissolves_->note_cut(frame); };
    return {bound,
            [this](std::int64_t first, std::int64_t last) {
                dissolves_->note_interruption(first, last);
            },
            bound};
}

void SceneDetector::push(const Picture& picture)
{
    if (!cuts_) {
        cuts_.emplace(options_, rules_);
        dissolves_.emplace(options_);
    }
    // The dissolve finder gets the frame before judge runs, so events raised by judge reach a
    // finder that already has it. frames_ is still this frame's zero-based index here.
    dissolves_->push(frames_, cuts_->add(picture));
    ++frames_;
    cuts_->judge(false, events());
}

void SceneDetector::push(const FieldPair& frame)
{
    // previous_later_ is the direct neighbour only if the frame just before was interlaced too;
    // after a progressive frame the flag is false.
    const bool behind = frames_ > 0 && previous_later_frame_ == frames_ - 1 &&
                        earlier_field_behind(frame.earlier(), frame.later(), previous_later_);
    // Pads with false for progressive frames: when frames 0 and 1 were progressive and 2 is
    // interlaced, this makes two entries and the flag lands at index 2.
    earlier_field_behind_.resize(static_cast<std::size_t>(frames_), false);
    earlier_field_behind_.push_back(behind);
    push(frame.later());
    previous_later_ = frame.later();
    previous_later_frame_ = frames_ - 1;
}

const SceneList& SceneDetector::finish()
{
    record_ = {options_, {}, {}, {}, {}, {}, {}};
    if (cuts_) {
        // Comes before dissolves_->finish(), because this last judging can still send events to
        // the dissolve finder.
        cuts_->judge(true, events());
        record_.frames = cuts_->scores();
        record_.strengths = cuts_->strengths();
        record_.dissolves = dissolves_->finish();
        record_.near_misses = cuts_->near_misses();
        record_.scored = cuts_->scored();
        const auto& ramps = dissolves_->near_misses();
        record_.near_misses.insert(record_.near_misses.end(), ramps.begin(), ramps.end());
        std::stable_sort(record_.near_misses.begin(), record_.near_misses.end(),
                         [](const NearMiss& a, const NearMiss& b) { return a.first < b.first; });
    }
    if (!earlier_field_behind_.empty()) {
        // Progressive frames after the last interlaced one have no entry yet.
        earlier_field_behind_.resize(static_cast<std::size_t>(frames_), false);
        record_.earlier_field_behind = earlier_field_behind_;
    }
    scenes_ = scenes_from_transitions(cuts_ ? cuts_->cuts() : std::vector<Transition>{},
                                      record_.dissolves, frames_);
    return scenes_;
}

bool cut_between_fields(const DetectionRecord& record, std::int64_t frame)
{
    return frame >= 0 && static_cast<std::size_t>(frame) < record.earlier_field_behind.size() &&
           record.earlier_field_behind[static_cast<std::size_t>(frame)];
}

SceneList scenes_at_sensitivity(const DetectionRecord& record, double sensitivity)
{
    return scenes_from_transitions(
        cuts_at_sensitivity(record.frames, record.strengths, record.options, sensitivity),
        record.dissolves, static_cast<std::int64_t>(record.frames.size()));
}

void SceneDetector::detect(FrameSource& video, const FrameCallback& callback)
{
    Picture picture;
    FieldPair fields;
    while (video.next_frame()) {
        fields.order = video.field_order();
        if (fields.order == FieldOrder::progressive) {
            video.scale_into(picture);
            push(picture);
        } else {
            video.scale_into(fields.top, Field::top);
            video.scale_into(fields.bottom, Field::bottom);
            push(fields);
        }
        if (callback) {
            callback(fields.order == FieldOrder::progressive ? picture : fields.later(),
                     FrameTime(video.frame_index()));
        }
    }
    finish();
}

}  // namespace raze::scene_detect
