#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "scene_detect/position.h"
#include "scene_detect/transition.h"

// Turns the cuts and dissolves found into the scene list.
namespace raze::scene_detect {

// (start, end) of each scene in time order, end exclusive; the detector
// reports FrameTime positions.
using SceneList = std::vector<std::pair<Position, Position>>;

// Scenes over `frames` frames from the transitions found: fades from black at
// the head and to black at the tail go, a fade to black and a fade from black
// around black frames become one transition, and cuts inside a dissolve go.
SceneList scenes_from_transitions(std::vector<Transition> cuts, std::vector<Transition> dissolves,
                                  std::int64_t frames);

}  // namespace raze::scene_detect
