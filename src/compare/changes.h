#pragma once

#include <cstdint>
#include <vector>

#include "compare/alignment.h"

// What happened to each part of NEW, in the words an editor uses.
namespace raze::compare {

struct SegmentChange {
    Segment segment;
    // Re-used material shown out of OLD's order: outside the series of
    // segments whose OLD starts rise with NEW's order that holds most frames.
    bool moved = false;
    // Frames of the OLD shots at its ends that it leaves out.
    std::int64_t head_trimmed = 0;
    std::int64_t tail_trimmed = 0;
    // New frames that continue it within one NEW shot (no cut between).
    std::int64_t extended_head = 0;
    std::int64_t extended_tail = 0;
    // New material only: it continues the segment before or after it.
    bool extends_previous = false;
    bool extends_next = false;
    bool unchanged() const
    {
        return segment.old_start && !moved && head_trimmed == 0 && tail_trimmed == 0 &&
               extended_head == 0 && extended_tail == 0;
    }
};

// One change per segment of `alignment`, in the same order. Shots are told
// apart by hard_cuts() of each picture.
std::vector<SegmentChange> describe_changes(const Alignment& alignment,
                                            const PictureCells& old_picture,
                                            const PictureCells& new_picture,
                                            const AlignOptions& options = {});

}  // namespace raze::compare
