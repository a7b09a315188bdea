#include "pipeline/probe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <utility>

#include <opencv2/videoio.hpp>

#include "base/config.h"
#include "base/frame_rate.h"
#include "base/text.h"
#include "base/wide_math.h"
#include "errors/errors.h"
#include "pipeline/probe_internal.h"
#include "platform_utils/platform_utils.h"
#include "platform_utils/process.h"
#include "scene_detect/frame_times.h"

namespace raze::pipeline {

namespace {

using nlohmann::json;

// The start assumed for a file without a timecode tag: one hour, the usual
// start of a programme reel.
constexpr std::string_view DEFAULT_START_TC = "01:00:00:00";
constexpr std::string_view DEFAULT_START_TC_DROP = "01:00:00;00";

[[noreturn]] void unusable(std::string_view what)
{
    throw InvalidValueError("ffprobe output: " + std::string(what) + ".");
}

void require_object(const json& value, std::string_view what)
{
    if (!value.is_object()) {
        unusable(std::string(what) + " is not an object");
    }
}

// The object member `key` of `parent`; an absent member reads as an empty
// object, any other non-object value is unusable. (json::find gives end()
// for a parent that is not an object.)
const json& object_member(const json& parent, const char* key)
{
    static const json empty = json::object();
    auto it = parent.find(key);
    if (it == parent.end()) {
        return empty;
    }
    if (!it->is_object()) {
        unusable("\"" + std::string(key) + "\" is not an object");
    }
    return *it;
}

// A text member that may be missing: absent and null both give nothing.
std::optional<std::string> optional_text(const json& parent, const char* key)
{
    auto it = parent.find(key);
    if (it == parent.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        unusable("\"" + std::string(key) + "\" is not text");
    }
    return it->get<std::string>();
}

// A text member with a default for when it is absent; null is unusable here.
std::string text_or(const json& parent, const char* key, std::string_view fallback)
{
    auto it = parent.find(key);
    if (it == parent.end()) {
        return std::string(fallback);
    }
    if (!it->is_string()) {
        unusable("\"" + std::string(key) + "\" is not text");
    }
    return it->get<std::string>();
}

std::optional<std::string> first_tag(const json& tags, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (auto value = optional_text(tags, key); value && !value->empty()) {
            return value;
        }
    }
    return std::nullopt;
}

// The first stream whose "codec_type" is "video"; streams after it are not
// looked at, so only the ones before it must be objects.
const json& find_video_stream(const json& info)
{
    require_object(info, "the document");
    auto streams = info.find("streams");
    if (streams == info.end()) {
        unusable("there is no video stream");
    }
    if (!streams->is_array()) {
        unusable("\"streams\" is not an array");
    }
    for (const auto& stream : *streams) {
        require_object(stream, "a stream");
        auto type = stream.find("codec_type");
        if (type != stream.end() && *type == "video") {
            return stream;
        }
    }
    throw NoPictureStream("ffprobe output: there is no video stream.");
}

// A decimal integer with optional surrounding white space and sign.
std::int64_t parse_integer(std::string_view text)
{
    std::int64_t value = 0;
    switch (base::parse_integer(text, value)) {
    case base::NumberStatus::ok:
        return value;
    case base::NumberStatus::not_a_number:
        unusable("\"" + std::string(text) + "\" is not an integer");
    case base::NumberStatus::out_of_range:
        break;
    }
    unusable("\"" + std::string(text) + "\" is out of range");
}

// "num/den" with exactly one slash.
std::pair<std::int64_t, std::int64_t> parse_rate(std::string_view text)
{
    auto slash = text.find('/');
    if (slash == std::string_view::npos || text.find('/', slash + 1) != std::string_view::npos) {
        unusable("the frame rate \"" + std::string(text) + "\" is not num/den");
    }
    return {parse_integer(text.substr(0, slash)), parse_integer(text.substr(slash + 1))};
}

// A number of seconds: see base::parse_decimal. A value beyond the range of
// a double is refused; a non-finite count fails later.
double parse_seconds(std::string_view text)
{
    double value = 0.0;
    if (base::parse_decimal(text, value) != base::NumberStatus::ok) {
        unusable("the duration \"" + std::string(text) + "\" is not a number");
    }
    return value;
}

std::string duration_text(const json& info, const json& video_stream)
{
    if (auto stream_duration = optional_text(video_stream, "duration");
        stream_duration && !stream_duration->empty()) {
        return *stream_duration;
    }
    return text_or(object_member(info, "format"), "duration", "0");
}

std::int64_t round_frames(double frames)
{
    if (const auto rounded = base::wide::nearest_int64(frames)) {
        return *rounded;
    }
    unusable("the duration gives no usable frame count");
}

// ffprobe and FFmpeg's readers take a leading "-" as an option and a leading
// "name:" as a protocol (pipe:, concat:, http:). "./" before a relative path
// names the same file and rules both out.
std::string media_path_argument(const std::string& path)
{
    if (path.empty() || path[0] == '/') {
        return path;
    }
#ifdef _WIN32
    if (path[0] == '\\' || (path.size() > 1 && path[1] == ':')) {
        return path;
    }
#endif
    return "./" + path;
}

double as_double(base::Rational rate)
{
    return static_cast<double>(rate.num) / static_cast<double>(rate.den);
}

struct CaptureRelease {
    void operator()(cv::VideoCapture* capture) const
    {
        try {
            capture->release();
        } catch (...) {
            // The capture is going away; nothing is left to report to.
        }
        delete capture;
    }
};
using CapturePtr = std::unique_ptr<cv::VideoCapture, CaptureRelease>;

std::string_view nearest_fps_label(double fps)
{
    std::string_view best = "24";
    double best_error = std::numeric_limits<double>::infinity();
    for (const auto& [label, rate] : base::FPS_RATES) {
        double error = std::fabs(as_double(rate) - fps);
        if (error < best_error) {
            best = label;
            best_error = error;
        }
    }
    return best;
}

// The rate of "avg_frame_rate", when it gives one ("0/0" when ffprobe has none).
std::optional<base::Rational> average_rate(const json& video_stream)
{
    try {
        const auto text = optional_text(video_stream, "avg_frame_rate");
        if (!text) return std::nullopt;
        const auto [num, den] = parse_rate(*text);
        if (num > 0 && den > 0) return base::Rational{num, den};
    } catch (const Error&) {
        // An average that does not read is no reason to fail the probe.
    }
    return std::nullopt;
}

// Spacings of neighbouring frames that differ by one tick of the time base
// are time stamps rounded to it (33 and 34 ms at 30 fps), not a change of rate.
std::optional<base::VariableRate> variable_rate(const scene_detect::FrameTimes& found)
{
    const auto& times = found.times;
    const base::Rational tick = found.time_base;
    if (times.size() < 3 || tick.num <= 0 || tick.den <= 0) return std::nullopt;
    std::int64_t closest = std::numeric_limits<std::int64_t>::max();
    std::int64_t widest = 0;
    for (std::size_t i = 1; i < times.size(); ++i) {
        closest = std::min(closest, times[i] - times[i - 1]);
        widest = std::max(widest, times[i] - times[i - 1]);
    }
    if (closest <= 0 || widest - closest < 2) return std::nullopt;
    const std::int64_t span =
        times.back() - times.front() + (times.back() - times[times.size() - 2]);
    const auto per_second = [&](std::int64_t frames, std::int64_t ticks) {
        return base::Rational{frames * tick.den, ticks * tick.num};
    };
    return base::VariableRate{per_second(static_cast<std::int64_t>(times.size()), span),
                              per_second(1, widest), per_second(1, closest)};
}

// A stream's "time_base" and "start_pts": when its first frame is shown.
std::pair<std::int64_t, base::Rational> start_of(const json& stream)
{
    const auto [num, den] = parse_rate(text_or(stream, "time_base", ""));
    const auto start = stream.find("start_pts");
    if (start == stream.end() || !start->is_number_integer() || num <= 0 || den <= 0) {
        unusable("a stream has no start");
    }
    return {start->get<std::int64_t>(), {num, den}};
}

const json* timecode_stream(const json& info)
{
    for (const auto& stream : info.at("streams")) {
        if (stream.is_object() && stream.value("codec_tag_string", "") == "tmcd") return &stream;
    }
    return nullptr;
}

// Frames from the start of the QuickTime timecode track's first sample,
// whose value the timecode tag gives, to the first frame of the picture that
// is shown: an empty edit before the picture puts its first frame later, an
// edit list that starts the timecode track some frames into its sample
// earlier. ffprobe's usual reading shows the first but not the second, which
// its plain reading of edit lists (an offset per track) shows; the picture's
// start is taken from the usual reading, which leaves out the frames that an
// edit skips.
std::int64_t timecode_offset(const std::string& path, const json& info, const json& video_stream,
                             base::Rational rate)
{
    const json* timecode = timecode_stream(info);
    if (timecode == nullptr) return 0;
    auto run = platform_utils::run_captured("ffprobe", {"-v", "quiet", "-advanced_editlist", "0",
                                                        "-print_format", "json", "-show_streams",
                                                        media_path_argument(path)});
    if (!run.succeeded()) unusable("the timecode track cannot be read");
    const json plain = json::parse(run.standard_output);
    const json* plain_timecode = timecode_stream(plain);
    if (plain_timecode == nullptr) unusable("the timecode track cannot be read");
    const auto [picture, picture_base] = start_of(video_stream);
    const auto [track, track_base] = start_of(*plain_timecode);
    using base::wide::Int128;
    const Int128 seconds_num = Int128{picture} * picture_base.num * track_base.den -
                               Int128{track} * track_base.num * picture_base.den;
    const Int128 seconds_den = Int128{picture_base.den} * track_base.den;
    const auto frames = base::wide::narrow(
        base::wide::div_round_half_even(seconds_num * rate.num, seconds_den * rate.den));
    if (!frames) unusable("the timecode track starts out of range");
    return *frames;
}

// The timecode of the first frame shown: the tag moved by the frames between
// the timecode track's start and the picture's, when the file says.
std::string first_frame_timecode(const std::string& path, const json& info,
                                 const json& video_stream, const base::VideoMeta& meta)
{
    if (meta.fps_string.empty() || !_raw_tc_string(info, video_stream)) return meta.start_tc;
    try {
        const auto rate = base::FrameRate::from_label(meta.fps_string);
        const std::int64_t offset = timecode_offset(path, info, video_stream, meta.fps_rational);
        if (offset == 0) return meta.start_tc;
        return rate.to_timecode(rate.from_timecode(meta.start_tc, meta.drop_frame) + offset,
                                meta.drop_frame);
    } catch (const std::exception&) {
        // A tag that does not read, or a track that does not tell: the tag as it is.
        return meta.start_tc;
    }
}

// True for a QuickTime or MP4 file whose index (the moov atom) is missing:
// its top-level atoms end, or run past the end of the file, without one.
// Files of other kinds give false.
bool movie_without_index(const std::string& path)
{
    std::ifstream file(platform_utils::path_from_utf8(path), std::ios::binary);
    if (!file) return false;
    file.seekg(0, std::ios::end);
    const auto size = static_cast<std::uint64_t>(file.tellg());
    constexpr std::array<std::string_view, 8> OPENINGS{"ftyp", "wide", "free", "skip",
                                                       "mdat", "pnot", "junk", "moov"};
    std::uint64_t at = 0;
    for (bool first = true; at + 8 <= size; first = false) {
        std::array<unsigned char, 16> head{};
        file.seekg(static_cast<std::streamoff>(at));
        file.read(reinterpret_cast<char*>(head.data()), 16);
        const std::string_view type(reinterpret_cast<const char*>(head.data()) + 4, 4);
        if (first && std::find(OPENINGS.begin(), OPENINGS.end(), type) == OPENINGS.end()) {
            return false;
        }
        if (type == "moov") return false;
        std::uint64_t length = 0;
        for (int i = 0; i < 4; ++i) length = length << 8 | head[static_cast<std::size_t>(i)];
        if (length == 1) {
            length = 0;
            for (int i = 8; i < 16; ++i) length = length << 8 | head[static_cast<std::size_t>(i)];
        }
        if (length < 8) break;  // 0: the last atom runs to the end of the file
        at += length;
    }
    return true;
}

}  // namespace

base::VideoMeta probe_video(const std::string& path)
{
    std::optional<std::string> no_picture;
    try {
        return _probe_ffprobe(path);
    } catch (const NoPictureStream&) {
        no_picture = "The file has no picture stream: " + path;
    } catch (const std::exception&) {
        // Any other ffprobe failure, a missing ffprobe included, means OpenCV.
    }
    try {
        return _probe_opencv(path);
    } catch (const Error&) {
        // OpenCV's error says only that the file does not open: say why
        // where the file shows it.
        if (no_picture) throw IoError(*no_picture);
        if (movie_without_index(path)) {
            throw IoError("The file is incomplete: its index (moov atom) is missing, so it may "
                          "still be being written or copied: " +
                          path);
        }
        throw;
    }
}

base::VideoMeta _probe_ffprobe(const std::string& path)
{
    auto run = platform_utils::run_captured("ffprobe", {"-v", "quiet", "-print_format", "json",
                                                        "-show_streams", "-show_format",
                                                        media_path_argument(path)});
    if (!run.succeeded()) {
        throw IoError("ffprobe could not read " + path + ".");
    }
    try {
        json info = json::parse(run.standard_output, nullptr, /*allow_exceptions=*/false);
        if (info.is_discarded()) {
            unusable("not valid JSON");
        }
        const json& video_stream = find_video_stream(info);
        auto [num, den] = parse_rate(text_or(video_stream, "r_frame_rate", "24/1"));

        base::VideoMeta meta;
        meta.path = path;
        meta.fps_string = _detect_fps_string(num, den);
        meta.fps_rational = {num, den};
        meta.drop_frame = _detect_drop_frame(info, video_stream);
        double seconds = parse_seconds(duration_text(info, video_stream));
        // Multiplied first, then divided, in double precision.
        meta.duration_frames =
            round_frames(seconds * static_cast<double>(num) / static_cast<double>(den));
        // Without a label there is no timebase yet: the run asks for one.
        meta.total_samples =
            meta.fps_string.empty()
                ? 0
                : base::FrameRate::from_label(meta.fps_string).to_samples(meta.duration_frames);
        meta.start_tc = _extract_start_tc(info, video_stream, meta.fps_string, meta.drop_frame);
        meta.start_tc = first_frame_timecode(path, info, video_stream, meta);
        // Frames that do not keep to the stream's rate make its average
        // another: then the spacing of the frames tells whether it varies.
        if (const auto average = average_rate(video_stream);
            average && average->num * den != num * average->den) {
            try {
                meta.variable_rate =
                    variable_rate(scene_detect::read_frame_times(media_path_argument(path)));
            } catch (const Error&) {
                // Unread, the rate is taken as steady, as before.
            }
        }
        return meta;
    } catch (const json::exception& error) {
        throw InvalidValueError(std::string("ffprobe output: ") + error.what());
    }
}

base::VideoMeta _probe_opencv(const std::string& path)
{
    const std::string open_failed = "Could not open video file: " + path;
    const std::string unreadable = "Could not read video metadata from: " + path;
    // A NUL would cut the name short and open some other file.
    if (path.find('\0') != std::string::npos) {
        throw IoError(open_failed);
    }
    // FFmpeg's reader only: OpenCV's GStreamer reader would take a name that
    // is not an existing file for a pipeline description and run it.
    CapturePtr capture;
    try {
        capture.reset(new cv::VideoCapture(media_path_argument(path), cv::CAP_FFMPEG));
    } catch (const cv::Exception&) {
        throw IoError(open_failed);
    }
    if (!capture->isOpened()) {
        throw IoError(open_failed);
    }
    double fps = 0.0;
    double count = 0.0;
    try {
        fps = capture->get(cv::CAP_PROP_FPS);
        count = std::trunc(capture->get(cv::CAP_PROP_FRAME_COUNT));
    } catch (const cv::Exception&) {
        throw IoError(unreadable);
    }
    capture.reset();
    // Written as negations so that NaN fails too.
    if (!(std::isfinite(fps) && fps > 0.0) || !(count > 0.0 && base::wide::nearest_int64(count))) {
        throw IoError(unreadable);
    }

    base::VideoMeta meta;
    meta.path = path;
    meta.fps_string = std::string(nearest_fps_label(fps));
    const auto rate = base::FrameRate::from_label(meta.fps_string);
    meta.fps_rational = rate.rate();
    meta.drop_frame = false;
    meta.start_tc = std::string(DEFAULT_START_TC);
    meta.duration_frames = static_cast<std::int64_t>(count);
    meta.total_samples = rate.to_samples(meta.duration_frames);
    return meta;
}

std::string _detect_fps_string(std::int64_t num, std::int64_t den)
{
    if (den == 0) {
        throw InvalidValueError("The frame rate " + std::to_string(num) + "/0 has no value.");
    }
    double rate = as_double({num, den});
    for (const auto& [label, table_rate] : base::FPS_RATES) {
        if (std::fabs(as_double(table_rate) - rate) < 0.001) {
            return std::string(label);
        }
    }
    return {};
}

bool _detect_drop_frame(const nlohmann::json& info, const nlohmann::json& video_stream)
{
    if (auto tc = _raw_tc_string(info, video_stream)) {
        return tc->find(';') != std::string::npos;
    }
    auto rate = video_stream.find("r_frame_rate");
    return rate != video_stream.end() && *rate == "30000/1001";
}

std::optional<std::string> _raw_tc_string(const nlohmann::json& info,
                                          const nlohmann::json& video_stream)
{
    if (auto tc = first_tag(object_member(video_stream, "tags"), {"timecode", "time_code"})) {
        return tc;
    }
    return first_tag(object_member(object_member(info, "format"), "tags"),
                     {"timecode", "time_code", "TIMECODE"});
}

std::string _extract_start_tc(const nlohmann::json& info, const nlohmann::json& video_stream,
                              std::string_view /*fps_string*/, bool drop_frame)
{
    if (auto tc = _raw_tc_string(info, video_stream)) {
        return *tc;
    }
    return std::string(drop_frame ? DEFAULT_START_TC_DROP : DEFAULT_START_TC);
}

}  // namespace raze::pipeline
