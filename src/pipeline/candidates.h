#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/edit.h"
#include "scene_detect/transition.h"

// The places a pass most likely missed an edit: where the detector's evidence
// came close to one without reaching it, for the editor to look at.
namespace raze::pipeline {

// One place worth a look.
struct Candidate {
    base::Edit edit;        // the edit it would be: a cut, or a dissolve whose ramp almost fitted
    double strength = 0.0;  // NearMiss::strength
    std::string why;        // for the editor, a sentence
    friend bool operator==(const Candidate&, const Candidate&) = default;
};

// Candidates, at most this many per minute of picture: enough to hold the
// misses, few enough to check them all.
inline constexpr double CANDIDATES_PER_MINUTE = 3.0;

// The near misses of a pass worth a look: not on or beside one of `edits`,
// whose evidence came near enough to an edit's, the likeliest of those close
// together, and at most CANDIDATES_PER_MINUTE per minute of `frames` at `fps`
// frames a second (at least one); likeliest first: the strongest, a cut
// ruled out as a flash after others as strong. Frames count as the near
// misses and the edits count them.
std::vector<Candidate> likely_misses(const std::vector<scene_detect::NearMiss>& near_misses,
                                     const std::vector<base::Edit>& edits, std::int64_t frames,
                                     double fps);

}  // namespace raze::pipeline
