#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

// Points in a video as the detector reports them.
namespace raze::scene_detect {

// A position that carries its frame number directly; unset means unknown.
struct FrameNumber {
    std::optional<std::int64_t> frame;
    friend bool operator==(const FrameNumber&, const FrameNumber&) = default;
};

// A position counted in frames from the first decoded frame, read through a
// getter. The detector reports scene bounds, frames and durations this way.
class FrameTime {
public:
    constexpr explicit FrameTime(std::int64_t frames) : frames_(frames) {}
    constexpr std::int64_t frame_count() const { return frames_; }
    friend bool operator==(const FrameTime&, const FrameTime&) = default;

private:
    std::int64_t frames_;
};

// A point in a video: absent, a frame number, a frame count behind a getter,
// or seconds as a number or as numeric text.
using Position = std::variant<std::monostate, FrameNumber, FrameTime, double, std::string>;

}  // namespace raze::scene_detect
