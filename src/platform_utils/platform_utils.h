#pragma once

#include <string>

// The one place that depends on the operating system.
namespace raze::platform_utils {

bool is_macos();
bool is_windows();

// The per-user log folder, created with its parents on every call; the home
// folder when it cannot be created. Never throws.
std::string log_dir();

// Shows the file in the desktop file manager. Never throws.
bool reveal_in_file_manager(const std::string& path);

}  // namespace raze::platform_utils
