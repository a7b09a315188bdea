#include "pipeline/candidates.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "scene_detect/options.h"

namespace raze::pipeline {
namespace {

using scene_detect::NearMiss;
using scene_detect::NearMissKind;

// Frames on either side of an edit whose near misses are that edit's own
// evidence (a cut's neighbours, a dissolve's ends), and the distance within
// which near misses count as one place.
constexpr std::int64_t BESIDE_AN_EDIT = 2;
constexpr std::int64_t ONE_PLACE = scene_detect::MAX_CUT_REACH;
// The least weight listed: a cut rule met at sensitivity 4/3 (or met so far
// and vetoed), a ramp whose fit missed by a third. Footage the detector was
// not tuned on hardly ever hid an edit in a weaker near miss, and each one
// listed costs the editor a look.
constexpr double LEAST_WEIGHT = 0.75;

std::string why_text(const NearMiss& miss)
{
    switch (miss.why) {
    case NearMissKind::weaker:
        return fmt::format("A cut at sensitivity {:.2f}", 1.0 / miss.strength);
    case NearMissKind::flash:
        return "A cut, ruled out as a flash";
    case NearMissKind::caption:
        return "A cut, ruled out as a caption or logo";
    case NearMissKind::motion:
        return "A cut, ruled out as motion";
    case NearMissKind::tones:
        return "A cut, ruled out as a whip pan or a long flash";
    case NearMissKind::ramp:
        return "A dissolve whose ramp almost fitted";
    case NearMissKind::exposure:
        return "A cut, ruled out as a change of exposure";
    }
    return {};
}

// How likely a near miss is a missed edit, for ranking: its strength, a
// quarter of it for a cut ruled out as a flash, the surest veto (the frames
// on either side of it match).
double weight(const NearMiss& miss)
{
    return miss.why == NearMissKind::flash ? miss.strength / 4 : miss.strength;
}

base::Edit edit_of(const NearMiss& miss)
{
    if (miss.why == NearMissKind::ramp) return {miss.first, miss.last, "dissolve", std::nullopt};
    return {miss.first, miss.first, "hard", std::nullopt};
}

bool beside(const NearMiss& miss, const base::Edit& edit, std::int64_t reach)
{
    return miss.first <= edit.end_frame + reach && edit.start_frame <= miss.last + reach;
}

}  // namespace

std::vector<Candidate> likely_misses(const std::vector<NearMiss>& near_misses,
                                     const std::vector<base::Edit>& edits, std::int64_t frames,
                                     double fps)
{
    std::vector<NearMiss> ranked;
    for (const NearMiss& miss : near_misses) {
        const bool own = std::any_of(edits.begin(), edits.end(), [&](const base::Edit& edit) {
            return beside(miss, edit, BESIDE_AN_EDIT);
        });
        if (!own && weight(miss) >= LEAST_WEIGHT) ranked.push_back(miss);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const NearMiss& a, const NearMiss& b) { return weight(a) > weight(b); });
    const double minutes = fps > 0.0 ? static_cast<double>(frames) / fps / 60.0 : 0.0;
    const auto most =
        std::max<std::size_t>(1, static_cast<std::size_t>(CANDIDATES_PER_MINUTE * minutes));
    std::vector<Candidate> chosen;
    std::vector<NearMiss> places;
    for (const NearMiss& miss : ranked) {
        if (chosen.size() == most) break;
        const bool taken = std::any_of(places.begin(), places.end(), [&](const NearMiss& place) {
            return beside(miss, edit_of(place), ONE_PLACE);
        });
        if (taken) continue;
        places.push_back(miss);
        chosen.push_back({edit_of(miss), miss.strength, why_text(miss)});
    }
    return chosen;
}

}  // namespace raze::pipeline
