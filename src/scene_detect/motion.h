#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "scene_detect/options.h"

// Block motion search on luma planes: whether a picture between two others is
// made of moved parts of them or of a blend of the two.
namespace raze::scene_detect {

// A luma plane of `width` by `height` pixels, rows packed.
struct Plane {
    int width = 0;
    int height = 0;
    const std::uint8_t* pixels = nullptr;
};

// Mean absolute difference (0-255) between `picture` and the best match of
// each of its `block`-sided blocks in any of `references`, moved by up to
// `reach` pixels each way and staying inside the picture: what is left of a
// change once motion is taken out. The planes are the same size.
double motion_miss(const Plane& picture, std::span<const Plane> references, int reach, int block);

// The same against one reference, searched exhaustively: exact where the
// halved search above can be fooled by small blocks, and affordable for the
// few frames that need it.
double compensated_change(const Plane& picture, const Plane& reference, int reach, int block);

// `plane` with its mean moved to mid-grey and its contrast (standard
// deviation) made STANDARD_CONTRAST, rounded and clipped to 0-255: the same
// picture whatever its exposure, so that a film's flicker leaves no change.
inline constexpr double STANDARD_CONTRAST = 40.0;
std::vector<std::uint8_t> standardised(const Plane& plane);

// What is left of a change once the frame moving in the film gate (weave) is
// taken out: `reference` moved as a whole by up to `reach` pixels each way to
// fit `picture` best, measured over the part of `picture` that stays inside.
// The planes are the same size.
struct ShiftedChange {
    // Mean absolute difference (0-255) after the move.
    double whole = 0.0;
    // The mean change (0-255) of the quarter of `cell`-sided cells whose mean
    // level changed most. Grain and the edges that weave leaves half-fitted
    // average out within a cell; what changed shape (a subject in another
    // place, a cloud of dust) does not. A jump cut within one set-up of
    // flickering film changes that much more than the film's own motion from
    // frame to frame, where the whole-picture change hardly rises.
    double cells = 0.0;
};
ShiftedChange shifted_change(const Plane& picture, const Plane& reference, int reach, int cell);

// Mean absolute difference (0-255) between `middle` and the pixel-wise blend
// (1 - w) from + w to at the weight w that fits best: an eased dissolve need
// not be halfway at its middle frame.
double blend_miss(const Plane& middle, const Plane& from, const Plane& to);

// Mean squared luma gradient between neighbouring pixels: how much fine
// detail a picture holds; across (to the right) and down, apart.
struct Detail {
    double across = 0.0;
    double down = 0.0;
};
Detail directed_detail(const Plane& picture);
double detail(const Plane& picture);

// Whether a middle frame with fine detail (detail) `middle` holds more than
// max_detail_ratio of the mean of its ends' `from` and `to`. A blend of two pictures never holds
// more than their mean, the squared gradient being convex; a picture thinning out or breaking up
// (bubbles clearing to show rock) can change along a dissolve's ramp on the coarse grid, but each
// of its frames is as sharp as its ends.
bool sharper_than_a_blend(double middle, double from, double to, const DetectorOptions& options);

// Whether `middle` is smeared along one direction, as by a fast pan's motion
// blur (a whip pan): its fine detail across the picture is under
// max_smear_ratio of its detail down it, or the other way round, while it
// holds at least min_smear_detail the other way. A blend keeps the detail of
// its ends in both directions in proportion; a flat or black picture has
// little either way.
bool smeared(const Plane& middle, const Plane& from, const Plane& to,
             const DetectorOptions& options);

// What is left of the change from `reference` to `picture` once one is given
// the other's tones through a curve of gain, offset and gamma fitted to them
// (whichever way leaves less: a level clipped in one picture can only be
// mapped onto) and a move of the whole picture by up to `reach` pixels is
// taken out (ShiftedChange::whole), at the contrast STANDARD_CONTRAST: little
// when the two are one picture in two exposures (gain, gamma, clipping), much
// when they differ in shape or their levels moved each its own way. NaN when
// either has a luma deviation under MIN_EXPOSURE_CONTRAST: the tones of a
// flat picture (a colour card) are only its noise, and a cut between two
// flat colours is no change of exposure.
inline constexpr double MIN_EXPOSURE_CONTRAST = 4.0;
double exposure_left(const Plane& picture, const Plane& reference, int reach);

// Whether `from` and `to` are one picture in two exposures (a light dimming,
// the camera's iris or gain moving), which a ramp between them follows as a
// blend's would: their exposure_left, with weave of up to the picture's width
// over film_reach_divisor, is under exposure_share of their luma change.
bool exposed_otherwise(const Plane& middle, const Plane& from, const Plane& to,
                       const DetectorOptions& options);

// Whether `middle` is made of moved parts of `from` and `to` rather than a
// blend of the two. Through a dissolve the middle frame holds both ends, so no
// part of it is a moved part of either; through motion (a scroll, a pan) each
// part is a sharp moved part of an end, and the blend of the ends is a double
// image. Motion when the blocks, moved by up to the picture's width divided by
// motion_reach_divisor, miss by under max_motion_miss of the blend's miss
// (real dissolves over moving shots stay above 0.6, scrolls and pans below 0.3).
bool made_of_moved_parts(const Plane& middle, const Plane& from, const Plane& to,
                         const DetectorOptions& options);

}  // namespace raze::scene_detect
