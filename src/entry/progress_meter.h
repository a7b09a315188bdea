#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

// Progress of one spotting run on standard error: a bar redrawn in place on a
// terminal, plain lines (one per tenth of the run) anywhere else.
namespace raze::entry {

// True when standard error is a terminal.
bool standard_error_is_terminal();

// Takes the runner's reports for one video. Stateful: it times the run and
// remembers what it last drew.
class ProgressMeter {
public:
    using Clock = std::chrono::steady_clock;

    // The percentage, and the rates once they are known, as shown.
    struct Snapshot {
        int percent = 0;
        std::optional<std::int64_t> frames_per_second;
        std::optional<std::int64_t> seconds_left;
    };

    ProgressMeter(std::ostream& err, bool terminal, std::string name);

    // A progress report of the runner.
    void update(const std::string& label, int percent);
    // Ends the bar's line on a terminal, before anything else is printed.
    void finish();

private:
    Snapshot snapshot(int percent, Clock::time_point now) const;

    std::ostream& err_;
    bool terminal_;
    std::string name_;
    Clock::time_point started_;
    std::optional<Clock::time_point> detection_started_;
    std::int64_t frames_done_ = 0;
    Clock::time_point last_frame_read_;
    Clock::time_point last_drawn_;
    int last_percent_ = -1;
    int last_tenth_ = -1;
    bool drawn_ = false;
};

}  // namespace raze::entry
