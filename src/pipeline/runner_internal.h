#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/rational.h"
#include "base/video_meta.h"
#include "pipeline/runner.h"

// The runner's steps, for its tests.
namespace raze::pipeline {

// default_output_path with the separator rule chosen by the caller: "/" always,
// and the backslash as well when `windows_separators` is true.
std::string _default_output_path(const std::string& video_path,
                                 const std::vector<int>& overlap_selections,
                                 bool windows_separators);

// The percentage of a detection report, before it is limited to 0..100.
long long _detection_percent(std::int64_t current, std::int64_t total);

// Decimal digits with a comma between groups of three: 1234567 -> "1,234,567".
std::string _group_digits(std::int64_t value);

// Frames per second with up to three decimals: 120, 27.273, 23.976.
std::string _fps_text(base::Rational rate);

// The error for a probed rate that no label has: a variable rate with its
// average and range, a rate above the fastest label with how to spot it,
// otherwise "Unsupported frame rate 20/1 (20 fps). Choose the picture's frame
// rate in the list."
std::string _unsupported_rate_message(const base::VideoMeta& meta);

// Reports to `on_progress`, when there is one, with the percentage limited
// to 0..100.
void _report(const ProgressFn& on_progress, const std::string& label, long long percent);

// CancelledError "Cancelled by user." when `cancel_check` says to stop.
void _check_cancel(const CancelCheck& cancel_check);

// True when both paths name one file: the same file where both exist (links,
// "./" and other spellings included), otherwise the same path once the parts
// that exist are resolved.
bool _same_file(const std::string& first, const std::string& second);

}  // namespace raze::pipeline
