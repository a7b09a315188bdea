#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace raze::base {

// One picture edit. Edit lists are sorted by start_frame.
struct Edit {
    std::int64_t start_frame = 0;  // hard cut: first frame of the incoming shot
    std::int64_t end_frame = 0;    // dissolve: first frame wholly on the incoming shot
    std::string kind;              // "hard" or "dissolve"
    std::optional<std::string> thumbnail_path;
    // A hard cut between the two fields of an interlaced frame: the frame
    // opens on the outgoing shot and closes on the incoming one.
    bool split_field = false;
    friend bool operator==(const Edit&, const Edit&) = default;
};

}  // namespace raze::base
