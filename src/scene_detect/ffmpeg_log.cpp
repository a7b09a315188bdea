#include "scene_detect/ffmpeg_log.h"

#include <cstdarg>
#include <mutex>
#include <ostream>

extern "C" {
#include <libavutil/log.h>
}

namespace raze::scene_detect {

// Adds a line to the innermost FfmpegErrors of this thread (its friend).
void keep_ffmpeg_error(std::string line);

namespace {

constexpr std::size_t KEPT_LINES = 3;

// The handler's settings, written once by route_ffmpeg_log before any decoder
// runs; FFmpeg calls the handler from its decoders' threads as well.
std::ostream* shown_log = nullptr;
std::mutex shown_log_mutex;

// The innermost FfmpegErrors of this thread.
thread_local FfmpegErrors* errors_in_scope = nullptr;

std::string line_without_newline(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

void handle_ffmpeg_log(void* context, int level, const char* format, va_list arguments)
{
    const bool show = shown_log != nullptr && level <= AV_LOG_INFO;
    const bool keep = errors_in_scope != nullptr && level <= AV_LOG_ERROR;
    if (!show && !keep) {
        return;
    }
    char text[1024];
    int print_prefix = 1;
    std::va_list copy;
    va_copy(copy, arguments);
    av_log_format_line2(context, level, format, copy, text, sizeof text, &print_prefix);
    va_end(copy);
    std::string line = line_without_newline(text);
    if (line.empty()) {
        return;
    }
    if (show) {
        const std::lock_guard lock(shown_log_mutex);
        *shown_log << line << "\n" << std::flush;
    }
    if (keep) {
        keep_ffmpeg_error(std::move(line));
    }
}

}  // namespace

void keep_ffmpeg_error(std::string line)
{
    // Without the "[decoder @ 0x…] " prefix, which tells a user nothing.
    if (line.starts_with('[')) {
        if (const auto end = line.find("] "); end != std::string::npos) {
            line.erase(0, end + 2);
        }
    }
    auto& lines = errors_in_scope->lines_;
    if (lines.size() == KEPT_LINES) {
        lines.erase(lines.begin());
    }
    lines.push_back(std::move(line));
}

void route_ffmpeg_log(std::ostream* shown)
{
    shown_log = shown;
    av_log_set_callback(handle_ffmpeg_log);
}

FfmpegErrors::FfmpegErrors() : outer_(errors_in_scope)
{
    errors_in_scope = this;
}

FfmpegErrors::~FfmpegErrors()
{
    errors_in_scope = outer_;
}

std::string FfmpegErrors::said()
{
    if (errors_in_scope == nullptr || errors_in_scope->lines_.empty()) {
        return {};
    }
    const auto& lines = errors_in_scope->lines_;
    std::string text = " (FFmpeg: ";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += (i > 0 ? "; " : "") + lines[i];
    }
    return text + ")";
}

}  // namespace raze::scene_detect
