/*
 * Each function looks the label up as a FrameRate and passes the work on, so the rounding and
 * counting rules stay in that class. Conversions between timecode and samples go through a frame
 * index, using one FrameRate for both steps.
 */
#include "base/timing.h"

namespace raze::base {

std::int64_t frames_to_samples(FrameCount frame_count, std::string_view fps_string,
                               bool /*drop_frame*/)
{
    return FrameRate::from_label(fps_string).to_samples(frame_count);
}

std::int64_t samples_to_frames(std::int64_t sample_count, std::string_view fps_string,
                               bool /*drop_frame*/)
{
    return FrameRate::from_label(fps_string).to_frames(sample_count);
}

// Timecode text is read before the label is looked up, so bad text is
// reported as such whatever the label.
std::int64_t tc_to_frame_index(std::string_view tc, std::string_view fps_string, bool drop_frame)
{
    const TimecodeFields fields = parse_timecode(tc);
    return FrameRate::from_label(fps_string).from_timecode(fields, drop_frame);
}

std::string frame_index_to_tc(std::int64_t frame_index, std::string_view fps_string,
                              bool drop_frame)
{
    return FrameRate::from_label(fps_string).to_timecode(frame_index, drop_frame);
}

std::int64_t tc_to_samples(std::string_view tc, std::string_view fps_string, bool drop_frame)
{
    // Parsed before the lookup for the same reason as in tc_to_frame_index.
    const TimecodeFields fields = parse_timecode(tc);
    const FrameRate rate = FrameRate::from_label(fps_string);
    return rate.to_samples(rate.from_timecode(fields, drop_frame));
}

std::string samples_to_tc(std::int64_t samples, std::string_view fps_string, bool drop_frame)
{
    const FrameRate rate = FrameRate::from_label(fps_string);
    // to_frames rounds to the nearest frame. At 25 frames a second a frame is 1920 samples, so
    // sample 1000 gives the timecode of frame 1.
    return rate.to_timecode(rate.to_frames(samples), drop_frame);
}

}  // namespace raze::base
