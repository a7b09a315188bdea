#include "gui/start_timecode.h"

#include <algorithm>

#include "base/frame_rate.h"
#include "base/text.h"
#include "errors/errors.h"

namespace raze::gui {

std::string start_timecode_problem(std::string_view text, std::string_view fps_label,
                                   bool drop_frame)
{
    if (base::trim(text).empty()) {
        return {};
    }
    try {
        const base::TimecodeFields fields = base::parse_timecode(text);
        const auto rate = base::FrameRate::from_label(fps_label);
        if (std::ranges::any_of(fields, [](std::int64_t field) { return field < 0; })) {
            return "A timecode cannot be negative.";
        }
        if (fields[1] > 59 || fields[2] > 59) {
            return "Minutes and seconds run from 00 to 59.";
        }
        if (fields[3] >= rate.nominal()) {
            // "29.97 DF" reads as "29.97 fps": the flag has its own check box.
            return "At " + std::string(fps_label.substr(0, fps_label.find(' '))) +
                   " fps the frames run from 00 to " + std::to_string(rate.nominal() - 1) + ".";
        }
        // The frame numbers that drop-frame counting skips do not come back
        // from a round trip through the frame index.
        if (drop_frame && base::parse_timecode(
                              rate.to_timecode(rate.from_timecode(fields, true), true)) != fields) {
            return "Drop-frame timecode has no frame " + std::to_string(fields[3]) +
                   " at the start of this minute.";
        }
    } catch (const InvalidValueError&) {
        return "Write the timecode as HH:MM:SS:FF, for example 01:00:00:00.";
    }
    return {};
}

}  // namespace raze::gui
