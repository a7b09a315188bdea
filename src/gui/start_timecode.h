#pragma once

#include <string>
#include <string_view>

namespace raze::gui {

// Why `text` is not a start timecode at the rate of `fps_label` with the
// drop-frame flag, in words for the user; empty when it is one. Blank text is
// accepted: it asks for no correction, and the probed timecode stays.
// Either ":" or ";" may separate the frames.
std::string start_timecode_problem(std::string_view text, std::string_view fps_label,
                                   bool drop_frame);

}  // namespace raze::gui
