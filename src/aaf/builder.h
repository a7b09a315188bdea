#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/edit.h"
#include "base/video_meta.h"

// Writes the guide-track AAF: one embedded silent master and one composition
// with an A/B track pair per overlap size.
namespace raze::aaf {

// "Edit Points Only A" for size 0, "Spots - 2 Frame Overlap B" otherwise.
std::string track_name(int overlap_frames, std::string_view ab);

void write_aaf(const std::string& output_path, const base::VideoMeta& meta,
               const std::vector<base::Edit>& edits, const std::vector<int>& overlap_selections,
               const std::optional<std::string>& media_name = std::nullopt);

}  // namespace raze::aaf
