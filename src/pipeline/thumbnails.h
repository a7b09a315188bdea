#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene_detect/frame_source.h"
#include "scene_detect/picture.h"

// Small pictures of frames for reviewing the edits: kept from the decoding
// pass, or decoded on demand for a frame the pass did not keep.
namespace raze::pipeline {

// One frame's analysis picture, rows packed: width * height * 3 bytes of
// 8-bit RGB.
struct Thumbnail {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Memory for the kept pictures of one run. With the per-frame records and the
// window's list this keeps a review of a one-hour reel within 300 MB.
inline constexpr std::size_t THUMBNAIL_BUDGET = 160u << 20;
// Mean difference (0-255) of the block means under which two pictures pass
// for one another at thumbnail size; the store starts with it.
inline constexpr double THUMBNAIL_TOLERANCE = 4.0;

// Keeps, out of every frame of the pass, those that no earlier kept frame
// stands for, so that every frame has a kept picture that looks like it.
//
// Why this and not a store of candidate frames: the edits are known only when
// the pass has ended, a sensitivity change can bring in any frame with a
// change, and a dissolve's first and last frames are frames of small change,
// so a choice by change size misses them. Here a frame is kept when its
// picture differs from the last kept one by more than the tolerance (mean
// difference of 8x8-pixel block means), and then the frame before it as well
// when the change happened in that one step. So:
// - the two frames of any cut whose step exceeds twice the tolerance are
//   kept exactly (any edit's incoming frame differs from the last kept frame
//   by more than the tolerance);
// - every other frame is within the tolerance of the latest kept frame at or
//   before it, which is the picture shown for it: a dissolve's ends, a pan.
// A still shot costs one picture, a moving one a picture whenever it has moved
// visibly. Memory is bounded by `budget`: when the kept pictures outgrow it,
// the tolerance rises and the kept frames are thinned by the same rule, so
// that a frame is then within the tolerances used so far, added up, of its
// picture.
class ThumbnailStore {
public:
    explicit ThumbnailStore(std::size_t budget = THUMBNAIL_BUDGET,
                            double tolerance = THUMBNAIL_TOLERANCE);

    // Frame `frame` of the pass; frames come in order from 0.
    void add(std::int64_t frame, const scene_detect::Picture& picture);

    // The kept frame whose picture stands for `frame` (the latest kept at or
    // before it), and that picture; none before the first frame added or
    // after the last.
    struct Found {
        std::int64_t frame = 0;
        std::shared_ptr<const Thumbnail> picture;
    };
    std::optional<Found> find(std::int64_t frame) const;

    std::size_t kept() const { return kept_.size(); }
    std::size_t bytes() const { return bytes_; }
    double tolerance() const { return tolerance_; }

private:
    struct Entry {
        std::shared_ptr<const Thumbnail> picture;
        std::vector<std::uint8_t> blocks;  // block means, for the distance
    };
    // A frame of the pass before it is known whether it is kept.
    struct Seen {
        Thumbnail picture;
        std::vector<std::uint8_t> blocks;
    };

    void keep(std::int64_t frame, const Seen& seen);
    // The kept frames that the rule keeps at `tolerance`, in order.
    std::vector<std::int64_t> survivors(double tolerance) const;
    std::size_t cost(const std::vector<std::int64_t>& frames) const;
    void thin();

    std::size_t budget_;
    double tolerance_;
    std::map<std::int64_t, Entry> kept_;
    std::size_t bytes_ = 0;
    std::int64_t last_added_ = -1;
    Seen current_;
    Seen previous_;  // frame last_added_ - 1
};

// Decodes frame `frame` of the video by seeking to it, at the size of the
// pass's pictures. InvalidValueError when the video has no such frame;
// IoError when it cannot be read.
Thumbnail decode_thumbnail(const std::string& video_path, std::int64_t frame);
// The same for `frames` (ascending), opening the video once: a frame right
// after the one before is decoded on, without seeking again. `options` may
// ask for another size, to look at the frames larger.
std::vector<Thumbnail> decode_thumbnails(const std::string& video_path,
                                         const std::vector<std::int64_t>& frames,
                                         const scene_detect::DecodeOptions& options = {});

}  // namespace raze::pipeline
