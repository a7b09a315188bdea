/*
 * Finds a file name's extension by text alone and checks it against the supported video types,
 * without touching the file system.
 */
#include "base/file_names.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "base/config.h"

namespace raze::base {

std::size_t extension_start(std::string_view path, std::string_view separators)
{
    const std::size_t last_separator = path.find_last_of(separators);
    const std::size_t name_start =
        last_separator == std::string_view::npos ? 0 : last_separator + 1;
    const std::size_t dot = path.rfind('.');
    // Rejects a dot inside a directory name, as in "dir.x/file", and one that opens the file name.
    if (dot == std::string_view::npos || dot <= name_start) {
        return std::string_view::npos;
    }
    // Some character other than a dot must precede the last dot, so "..mov" has no extension while
    // "a.mov" has.
    return path.find_first_not_of('.', name_start) < dot ? dot : std::string_view::npos;
}

bool is_supported_video(std::string_view path)
{
    const std::size_t dot = extension_start(path);
    if (dot == std::string_view::npos) {
        return false;
    }
    std::string extension(path.substr(dot));
    // std::tolower needs a non-negative value, hence the unsigned char parameter.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return SUPPORTED_VIDEO_EXTS.count(extension) > 0;
}

}  // namespace raze::base
