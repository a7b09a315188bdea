/*
 * Places edits within the picture, derives its clip name and title from the video's path, and
 * writes finished export files. Both names pass through one_line, as a line break in one would
 * split a line of a text export.
 */
#include "exports/edit_list.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/timing.h"
#include "errors/errors.h"
#include "platform_utils/platform_utils.h"

namespace raze::exports {
namespace {

// The cast matters where char is signed: the bytes of a non-ASCII UTF-8 letter would be negative
// there, count as below 0x20 and turn into spaces.
std::string one_line(std::string text)
{
    std::replace_if(
        text.begin(), text.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, ' ');
    return text;
}

}  // namespace

std::vector<PlacedEdit> edits_in_picture(const base::VideoMeta& meta,
                                         const std::vector<base::Edit>& edits)
{
    std::vector<PlacedEdit> placed;
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const base::Edit& edit = edits[i];
        if (edit.start_frame < 0 || edit.start_frame >= meta.duration_frames) {
            continue;
        }
        // Any kind but "hard" is a dissolve, as in the AAF.
        const bool dissolve = edit.kind != "hard";
        // std::clamp needs start_frame to be no greater than duration_frames, which the check
        // above ensures. In a picture of 1000 frames, a dissolve from 990 to 1010 gets length 10;
        // an end before the start gives 0.
        const std::int64_t end = std::clamp(edit.end_frame, edit.start_frame, meta.duration_frames);
        // The number comes from the full list, so a skipped edit leaves a gap.
        placed.push_back({static_cast<int>(i + 1), edit.start_frame,
                          dissolve ? end - edit.start_frame : 0, dissolve});
    }
    return placed;
}

std::int64_t start_frame_index(const base::VideoMeta& meta)
{
    return base::tc_to_frame_index(meta.start_tc, meta.fps_string, meta.drop_frame);
}

std::string clip_name(const base::VideoMeta& meta)
{
    return one_line(
        platform_utils::path_to_utf8(platform_utils::path_from_utf8(meta.path).filename()));
}

std::string picture_title(const base::VideoMeta& meta)
{
    return one_line(platform_utils::path_to_utf8(platform_utils::path_from_utf8(meta.path).stem()));
}

void write_export(const std::string& path, std::string_view bytes)
{
    errno = 0;
    std::ofstream file(platform_utils::path_from_utf8(path), std::ios::binary | std::ios::trunc);
    if (file) {
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer before the test below, so a write that fails this late, as on
        // a full disk, is still reported.
        file.close();
    }
    if (!file) {
        // Saved before the message is built, since later calls may change errno.
        const int error = errno;
        throw IoError("Could not write the file " + path +
                      (error != 0 ? ": " + std::generic_category().message(error) : "") + ".");
    }
}

}  // namespace raze::exports
