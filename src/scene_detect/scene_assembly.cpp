#include "scene_detect/scene_assembly.h"

#include <algorithm>
#include <optional>

namespace raze::scene_detect {

SceneList scenes_from_transitions(std::vector<Transition> cuts, std::vector<Transition> dissolves,
                                  std::int64_t frames)
{
    std::vector<Transition> all = std::move(dissolves);
    for (const Transition& cut : cuts) {
        const bool inside = std::any_of(all.begin(), all.end(), [&](const Transition& d) {
            return d.first < d.last && d.first <= cut.first && cut.first <= d.last;
        });
        if (!inside) all.push_back(cut);
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const Transition& a, const Transition& b) { return a.first < b.first; });

    // Black is not a shot: going into black and coming out of it is one edit;
    // black with no picture before it (the head) or after it (the tail) is none.
    std::vector<Transition> edits;
    std::optional<Transition> into_black;
    for (const Transition& t : all) {
        // Nothing to dissolve from before the second frame: a fade in at the
        // head that does not start on black.
        if (t.first <= 1 && t.first < t.last) continue;
        if (t.from_black && t.to_black) continue;
        if (t.to_black) {
            into_black = t;
        } else if (t.from_black) {
            if (into_black) edits.push_back({into_black->first, t.last, false, false});
            into_black.reset();
        } else {
            if (into_black) edits.push_back(*into_black);
            into_black.reset();
            edits.push_back(t);
        }
    }

    SceneList scenes;
    if (frames <= 0) return scenes;
    std::int64_t start = 0;
    for (const Transition& t : edits) {
        if (t.first <= start || t.last >= frames) continue;
        scenes.emplace_back(FrameTime(start), FrameTime(t.first));
        start = t.last;
    }
    scenes.emplace_back(FrameTime(start), FrameTime(frames));
    return scenes;
}

}  // namespace raze::scene_detect
