#pragma once

#include "scene_detect/picture.h"

// Interlaced and telecined pictures analysed by field. Each field of an
// interlaced frame is its own moment (telecine repeats some of them), so a
// cut can fall between the two fields of one frame: the first field shows
// the outgoing shot, the second the incoming one. The detector analyses such
// a frame by its later field, the newest moment it shows, so that the cut
// lands on the first frame in which the incoming shot appears, and no frame
// mixes two shots or two moments (combing). The earlier field then tells
// whether the cut lies between the fields.
namespace raze::scene_detect {

// Which field of a frame is shown first; progressive frames have no fields.
enum class FieldOrder { progressive, top_first, bottom_first };

// The lines of a frame: the top field holds the first line and every second
// one after it, the bottom field the others.
enum class Field { top, bottom };

// The field shown second (for a progressive order, the top one: unused).
inline Field later_field(FieldOrder order)
{
    return order == FieldOrder::bottom_first ? Field::top : Field::bottom;
}

// One interlaced frame as two analysis pictures of the frame's analysis size,
// one per field.
struct FieldPair {
    Picture top;
    Picture bottom;
    FieldOrder order = FieldOrder::top_first;

    const Picture& earlier() const { return later_field(order) == Field::top ? bottom : top; }
    const Picture& later() const { return later_field(order) == Field::top ? top : bottom; }
};

// Whether a frame's earlier field still shows the frame before: it lies
// nearer that frame's later field than its own later field. At a cut this
// is a cut between the fields of the frame; pictures of one size.
bool earlier_field_behind(const Picture& earlier, const Picture& later,
                          const Picture& previous_later);

}  // namespace raze::scene_detect
