#include "entry/progress_meter.h"

#include <algorithm>
#include <ostream>
#include <string_view>

#include <fmt/format.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace raze::entry {

namespace {

using std::chrono::milliseconds;

constexpr int BAR_WIDTH = 24;
// A terminal bar is redrawn when its percentage changes, and otherwise this
// often, so the rates stay fresh without a write for every frame.
constexpr milliseconds REDRAW_INTERVAL{250};

// The detection reports of the runner carry the frames read so far:
// "Detecting cuts… 8,192 / 48,000 frames".
std::optional<std::int64_t> frames_read(std::string_view label)
{
    constexpr std::string_view prefix = "Detecting cuts\u2026 ";
    if (label.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    std::int64_t frames = 0;
    bool digits = false;
    for (char c : label.substr(prefix.size())) {
        if (c >= '0' && c <= '9') {
            frames = frames * 10 + (c - '0');
            digits = true;
        } else if (c != ',') {
            break;
        }
    }
    return digits ? std::optional(frames) : std::nullopt;
}

std::string clock_text(std::int64_t seconds)
{
    return seconds >= 3600
               ? fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60)
               : fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

std::string rate_text(const ProgressMeter::Snapshot& snapshot)
{
    return snapshot.frames_per_second ? fmt::format("{} fps", *snapshot.frames_per_second)
                                      : std::string("-- fps");
}

std::string left_text(const ProgressMeter::Snapshot& snapshot)
{
    return (snapshot.seconds_left ? clock_text(*snapshot.seconds_left) : std::string("--:--")) +
           " left";
}

// "[#########...........]  42%  312 fps  0:35 left", "--" for what is not
// known yet.
std::string progress_bar(const ProgressMeter::Snapshot& snapshot, int width)
{
    const int filled = snapshot.percent * width / 100;
    return fmt::format("[{}{}] {:3}%  {}  {}", std::string(filled, '#'),
                       std::string(width - filled, '.'), snapshot.percent, rate_text(snapshot),
                       left_text(snapshot));
}

// "42%, 312 fps, 0:35 left", for the plain lines.
std::string progress_text(const ProgressMeter::Snapshot& snapshot)
{
    return fmt::format("{}%, {}, {}", snapshot.percent, rate_text(snapshot), left_text(snapshot));
}

}  // namespace

bool standard_error_is_terminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

ProgressMeter::ProgressMeter(std::ostream& err, bool terminal, std::string name)
    : err_(err), terminal_(terminal), name_(std::move(name)), started_(Clock::now())
{
}

ProgressMeter::Snapshot ProgressMeter::snapshot(int percent, Clock::time_point now) const
{
    Snapshot shown{percent, std::nullopt, std::nullopt};
    if (detection_started_) {
        // Up to the last frame read, so the rate holds still while the AAF is written.
        const auto reading =
            std::chrono::duration_cast<milliseconds>(last_frame_read_ - *detection_started_);
        if (reading.count() > 0 && frames_done_ > 0) {
            shown.frames_per_second = frames_done_ * 1000 / reading.count();
        }
    }
    // Reading the metadata takes the first tenth at once, so the pace of the
    // run shows only after it.
    if (percent > 10) {
        const auto elapsed = std::chrono::duration_cast<milliseconds>(now - started_).count();
        shown.seconds_left = elapsed * (100 - std::min(percent, 100)) / percent / 1000;
    }
    return shown;
}

void ProgressMeter::update(const std::string& label, int percent)
{
    const Clock::time_point now = Clock::now();
    if (const auto frames = frames_read(label)) {
        if (!detection_started_) {
            detection_started_ = now;
        }
        frames_done_ = *frames;
        last_frame_read_ = now;
    }

    if (terminal_) {
        if (percent == last_percent_ && now - last_drawn_ < REDRAW_INTERVAL) {
            return;
        }
        err_ << "\r" << name_ << "  " << progress_bar(snapshot(percent, now), BAR_WIDTH) << "\x1b[K"
             << std::flush;
        drawn_ = true;
    } else {
        if (percent / 10 <= last_tenth_) {
            return;
        }
        last_tenth_ = percent / 10;
        err_ << name_ << ": " << progress_text(snapshot(percent, now)) << "\n" << std::flush;
    }
    last_percent_ = percent;
    last_drawn_ = now;
}

void ProgressMeter::finish()
{
    if (terminal_ && drawn_) {
        err_ << "\n" << std::flush;
        drawn_ = false;
    }
}

}  // namespace raze::entry
