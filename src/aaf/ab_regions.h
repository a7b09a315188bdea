#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "base/edit.h"

// Lays the shots of a picture out on a checkerboarded A/B track pair.
namespace raze::aaf {

// One span of one guide track in 48 kHz samples: [start, end).
struct Region {
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool is_gap = false;
    std::int64_t length() const { return end - start; }
    friend bool operator==(const Region&, const Region&) = default;
};

using RegionList = std::vector<Region>;

// Track A's regions, then track B's, each tiling [0, total_samples).
std::pair<RegionList, RegionList> _build_ab_regions(const std::vector<base::Edit>& edits,
                                                    std::int64_t total_samples, int overlap_frames,
                                                    std::string_view fps_string, bool drop_frame);

}  // namespace raze::aaf
