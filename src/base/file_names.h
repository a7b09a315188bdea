#pragma once

#include <string_view>

// File-name rules shared by every entry point.
namespace raze::base {

// Where the extension of `path` begins (its last dot), or npos when it has
// none. Only the last component counts, after the last of `separators`; dots
// that lead the file name belong to the name, so ".mov" alone has no
// extension (as Python's os.path.splitext has it).
std::size_t extension_start(std::string_view path, std::string_view separators = "/");

// True for a path whose extension is one of SUPPORTED_VIDEO_EXTS, in any case.
bool is_supported_video(std::string_view path);

}  // namespace raze::base
