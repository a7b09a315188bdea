#pragma once

#include <filesystem>
#include <string>

// The one place that depends on the operating system.
namespace raze::platform_utils {

bool is_macos();
bool is_windows();

// The per-user log folder, created with its parents on every call; the home
// folder when it cannot be created. Never throws.
std::string log_dir();

// The current local time in a strftime pattern, e.g. "%Y-%m-%d %H:%M:%S".
std::string format_local_time(const char* pattern);

// Shows the file in the desktop file manager. Never throws.
bool reveal_in_file_manager(const std::string& path);

// Paths travel through the program as UTF-8 text. These convert at the
// file-system boundary, where Windows would otherwise read narrow text in the
// local code page.
std::filesystem::path path_from_utf8(const std::string& text);
std::string path_to_utf8(const std::filesystem::path& path);

// An environment variable as UTF-8 text; empty when it is not set.
std::string environment_variable(const char* name);

}  // namespace raze::platform_utils
