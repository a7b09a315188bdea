#pragma once

#include <filesystem>
#include <string>

// The rules behind platform_utils.h with the platform and the environment
// passed in, so that every platform's rules can be exercised on any one.
namespace raze::platform_utils {

enum class Platform { windows, macos, other };

// The platform this program was built for.
constexpr Platform current_platform()
{
#if defined(_WIN32)
    return Platform::windows;
#elif defined(__APPLE__)
    return Platform::macos;
#else
    return Platform::other;
#endif
}

// What the log folder depends on. An unset variable reads as empty text,
// since both mean "use the default".
struct Environment {
    std::string local_app_data;  // LOCALAPPDATA
    std::string xdg_state_home;  // XDG_STATE_HOME
    std::filesystem::path home;
};

// The process's own environment.
Environment current_environment();

// The log folder for `platform`, created with its parents; `env.home` when it
// cannot be created. Never throws.
std::filesystem::path log_dir_for(Platform platform, const Environment& env);

// Starts the file manager of `platform` on `path` (absolute, or relative to
// the working folder). False when nothing exists there or the file manager
// cannot be started. Never throws.
bool reveal_in_file_manager_on(Platform platform, const std::string& path);

}  // namespace raze::platform_utils
