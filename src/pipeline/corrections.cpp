/*
 * Turns the corrections a run asks for into changes to the probed record, and into plain sentences
 * when they cannot be met. The problem functions return text, with an empty string meaning no
 * objection, so one wording serves callers that show it and check_corrections, which throws it.
 * apply_corrections has to run before check_corrections, because the check reads rate, drop-frame
 * flag and start from the record and takes only the timecode track choice from the request.
 */
#include "pipeline/corrections.h"

#include <algorithm>

#include <fmt/format.h>

#include "aaf/pro_tools_profile.h"
#include "base/text.h"
#include "errors/errors.h"

namespace raze::pipeline {
namespace {

constexpr std::int64_t LAST_HOUR = 23;  // SMPTE ST 12-1 labels run to 23:59:59:FF

// "25 fps"; both 29.97 labels read "29.97 fps", since the flag, not the
// label, chooses drop-frame counting.
std::string rate_words(const base::FrameRate& rate)
{
    const std::string_view label = rate.label();
    // A label without a space makes find return npos, and substr then takes the whole label.
    return std::string(label.substr(0, label.find(' '))) + " fps";
}

// Drop-frame counting (SMPTE ST 12-1) is defined for the NTSC rates 30000/1001
// and 60000/1001 only; 23.976 fps has none.
bool counts_drop_frame(const base::FrameRate& rate)
{
    const base::Rational exact = rate.rate();
    return exact == base::Rational{30000, 1001} || exact == base::Rational{60000, 1001};
}

// Frame numbers that drop-frame counting skips do not come back from a round
// trip through the frame index.
bool skipped_by_drop_frame(const base::FrameRate& rate, const base::TimecodeFields& fields)
{
    // Expects fields already within their ranges; start_tc_problem tests or clamps them before
    // each call.
    return base::parse_timecode(rate.to_timecode(rate.from_timecode(fields, true), true)) != fields;
}

std::string no_timecode_at(const base::FrameRate& rate)
{
    return "Pro Tools has no timecode at " + rate_words(rate);
}

std::string two_digits(std::int64_t value)
{
    // Two is the least width, not the most: a frame number of 119 keeps its three digits.
    return fmt::format("{:02}", value);
}

}  // namespace

std::string drop_frame_problem(const base::FrameRate& rate)
{
    if (counts_drop_frame(rate)) {
        return {};
    }
    return "Drop-frame timecode exists only at 29.97 and 59.94 fps, not at " + rate_words(rate) +
           ".";
}

std::string timecode_track_problem(const base::FrameRate& rate)
{
    if (aaf::pro_tools_has_timecode(rate)) {
        return {};
    }
    return no_timecode_at(rate) + ", so the guides cannot start at the picture's timecode.";
}

std::string start_tc_problem(std::string_view text, const base::FrameRate& rate, bool drop_frame)
{
    if (base::trim(text).empty()) {
        return {};
    }
    base::TimecodeFields fields{};
    try {
        fields = base::parse_timecode(text);
    } catch (const InvalidValueError&) {
        return "Write the timecode as HH:MM:SS:FF, for example 01:00:00:00.";
    }
    const auto [hours, minutes, seconds, frames] = fields;
    const std::int64_t last_frame = rate.nominal() - 1;
    std::string problem;
    // Only the first problem is reported, and with negatives ruled out here the later branches
    // need test only upper bounds. 25:61:00:00 is told about its hours alone, yet the label
    // offered, 23:59:00:00, mends both fields.
    if (std::ranges::any_of(fields, [](std::int64_t field) { return field < 0; })) {
        problem = "A timecode cannot be negative";
    } else if (hours > LAST_HOUR) {
        problem = "Hours run from 00 to " + two_digits(LAST_HOUR);
    } else if (minutes > 59 || seconds > 59) {
        problem = "Minutes and seconds run from 00 to 59";
    } else if (frames > last_frame) {
        problem = "At " + rate_words(rate) + " the frames run from 00 to " + two_digits(last_frame);
    } else if (drop_frame && skipped_by_drop_frame(rate, fields)) {
        problem = "Drop-frame timecode skips frame " + two_digits(frames) +
                  " at the start of every minute but each tenth";
    } else {
        return {};
    }
    // Each field brought into its range, then past the frame numbers that
    // drop-frame counting skips.
    base::TimecodeFields nearest{
        std::clamp<std::int64_t>(hours, 0, LAST_HOUR), std::clamp<std::int64_t>(minutes, 0, 59),
        std::clamp<std::int64_t>(seconds, 0, 59), std::clamp<std::int64_t>(frames, 0, last_frame)};
    // Clamping can itself land on a skipped number: at 29.97 drop-frame, 00:61:00:00 clamps to
    // 00:59:00:00, and two steps bring it to 00:59:00;02. The loop ends because only the lowest
    // frame numbers of a minute are skipped.
    while (drop_frame && skipped_by_drop_frame(rate, nearest)) {
        ++nearest[3];
    }
    const std::string label = two_digits(nearest[0]) + ":" + two_digits(nearest[1]) + ":" +
                              two_digits(nearest[2]) + (drop_frame ? ";" : ":") +
                              two_digits(nearest[3]);
    return problem + "; the nearest valid label is " + label + ".";
}

void apply_corrections(const SpotConfig& config, base::VideoMeta& meta)
{
    // The label is settled first, since the drop-frame test below judges the corrected rate, not
    // the probed one.
    if (config.fps_string && !config.fps_string->empty()) {
        meta.fps_string = *config.fps_string;
    }
    if (config.drop_frame) {
        // With no label there is no rate to judge by, so the probed flag stays.
        meta.drop_frame = *config.drop_frame;
    } else if (meta.drop_frame && !meta.fps_string.empty() &&
               !drop_frame_problem(base::FrameRate::from_label(meta.fps_string)).empty()) {
        meta.drop_frame = false;
    }
    if (config.start_tc && !config.start_tc->empty()) {
        meta.start_tc = *config.start_tc;
    }
}

void check_corrections(const SpotConfig& config, const base::VideoMeta& meta)
{
    const auto rate = base::FrameRate::from_label(meta.fps_string);
    // Comes before the start timecode check, whose drop-frame round trip needs a rate that has
    // such counting.
    if (meta.drop_frame) {
        if (std::string problem = drop_frame_problem(rate); !problem.empty()) {
            throw InvalidValueError(problem);
        }
    }
    // A probed start is tested as well as a requested one: 10:00:00:24 read at 25 fps is refused
    // once the rate is corrected to 24.
    if (std::string problem = start_tc_problem(meta.start_tc, rate, meta.drop_frame);
        !problem.empty()) {
        throw InvalidValueError("Start TC " + base::quoted(meta.start_tc) + ": " + problem);
    }
    // Only an explicit request is refused; where_possible goes ahead without the track, and
    // timecode_track_note tells the user.
    if (config.timecode_track == TimecodeTrack::on) {
        if (std::string problem = timecode_track_problem(rate); !problem.empty()) {
            throw InvalidValueError(problem);
        }
    }
}

bool writes_timecode_track(const SpotConfig& config, const base::FrameRate& rate)
{
    return config.timecode_track != TimecodeTrack::off && timecode_track_problem(rate).empty();
}

std::string timecode_track_note(const SpotConfig& config, const base::FrameRate& rate)
{
    // Past this test the rate is the only possible reason for the missing track, so the note can
    // name it.
    if (config.timecode_track != TimecodeTrack::where_possible ||
        writes_timecode_track(config, rate)) {
        return {};
    }
    return no_timecode_at(rate) + ", so the AAF has no timecode track.";
}

}  // namespace raze::pipeline
