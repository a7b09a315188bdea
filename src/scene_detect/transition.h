#pragma once

#include <cstdint>

#include "scene_detect/options.h"

// Transitions as the cut rule and the dissolve finder report them, before
// they become scenes, and the test for whether one goes into or out of black.
namespace raze::scene_detect {

// One edit as the detector finds it: frames [first, last) are the transition;
// for a hard cut first == last, the first frame of the incoming shot.
struct Transition {
    std::int64_t first = 0;
    std::int64_t last = 0;
    bool from_black = false;  // the outgoing picture is black
    bool to_black = false;    // the incoming picture is black
    friend bool operator==(const Transition&, const Transition&) = default;
};

// Evidence that came close to an edit without reaching it, kept so that an
// editor can look at the places most likely missed.
enum class NearMissKind {
    weaker,    // a cut rule met at a sensitivity above 1, not at 1
    flash,     // a cut vetoed: the frames around it look alike (a flash)
    caption,   // a cut vetoed: the change lies in a quarter of the picture
    motion,    // a cut vetoed: moving blocks of the frame before explain it
    tones,     // a cut vetoed: the tones come back (a whip pan's blur)
    ramp,      // a dissolve whose ramp fitted nearly well enough
    exposure,  // a cut vetoed: the pictures differ in exposure, not content
};

// Frames [first, last) as a Transition gives them; `strength` is how many
// times the evidence holds what the rule asks (below 1 for weaker and ramp,
// the strength before the veto for a vetoed cut).
struct NearMiss {
    std::int64_t first = 0;
    std::int64_t last = 0;
    double strength = 0.0;
    NearMissKind why = NearMissKind::weaker;
};

// True for a frame (by FrameFeatures::lit) with nothing visible: no colour
// channel lit anywhere but in a small window, not merely dark on average
// (letterbox bars are not black frames) and not merely low in luma (navy and
// dark red are pictures).
inline bool is_black(float lit, const DetectorOptions& options)
{
    return lit < options.black_level;
}

// Whether the picture goes black within `reach` frames of `frame`, looking
// forward (direction 1) or back (-1) over frames first..last, and only
// darkens until it does. `brightness(i)` is FrameFeatures::lit of frame i. A
// fade can be so quick (ffmpeg's eased fadeblack spends three frames of 24
// getting there) that it reads as a cut onto a dimmed frame: that cut still
// goes into black.
template <typename Brightness>
bool reaches_black(std::int64_t frame, int direction, std::int64_t reach, std::int64_t first,
                   std::int64_t last, const DetectorOptions& options, Brightness brightness)
{
    for (std::int64_t j = 0; j <= reach; ++j) {
        const std::int64_t i = frame + direction * j;
        if (i < first || i > last) return false;
        if (is_black(brightness(i), options)) return true;
        const std::int64_t next = i + direction;
        if (next >= first && next <= last && brightness(next) > brightness(i)) return false;
    }
    return false;
}

}  // namespace raze::scene_detect
