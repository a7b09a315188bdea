/*
 * Provides the per-user log folder, the file manager call, local time text, environment variables
 * and the conversion of paths to and from UTF-8. The log folder and file manager functions have a
 * form that takes the platform as an argument and holds the logic; the short forms at the end
 * supply the platform of this build. Both lean on the path conversions, and the file manager is
 * started through spawn_detached without waiting for it.
 */
#include "platform_utils/platform_utils.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <vector>

#include "platform_utils/platform_rules.h"
#include "platform_utils/process.h"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace raze::platform_utils {

namespace {

#ifdef _WIN32

// An unset USERPROFILE gives an empty path, not an error.
fs::path home_folder()
{
    const wchar_t* profile = _wgetenv(L"USERPROFILE");
    return profile ? fs::path(profile) : fs::path();
}

#else

// HOME, or the password database when HOME is unset or empty.
fs::path home_folder()
{
    if (std::string home = environment_variable("HOME"); !home.empty()) {
        return fs::path(home);
    }
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system states no limit, so a fixed size takes over.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A missing entry still returns 0 and only leaves `found` null, so both are tested. The folder
    // name lives in `buffer` and is copied into the path before the buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        return fs::path(found->pw_dir);
    }
    return fs::path();
}

#endif

fs::path base_or(const std::string& variable, const fs::path& fallback)
{
    return variable.empty() ? fallback : path_from_utf8(variable);
}

}  // namespace

std::string environment_variable(const char* name)
{
#ifdef _WIN32
    // The wide environment, so that values outside the local code page survive.
    const wchar_t* value = _wgetenv(fs::path(name).c_str());
    return value ? path_to_utf8(fs::path(value)) : std::string();
#else
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
#endif
}

fs::path path_from_utf8(const std::string& text)
{
    // The char8_t type is what makes fs::path read the text as UTF-8; the bytes are copied over
    // unchanged.
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string path_to_utf8(const fs::path& path)
{
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

Environment current_environment()
{
    // The values are assigned by position, so their order must follow the fields of Environment.
    return {environment_variable("LOCALAPPDATA"), environment_variable("XDG_STATE_HOME"),
            home_folder()};
}

fs::path log_dir_for(Platform platform, const Environment& env)
{
    fs::path folder;
    switch (platform) {
    case Platform::windows:
        folder = base_or(env.local_app_data, env.home) / "Raze Dudodov" / "Logs";
        break;
    case Platform::macos:
        folder = env.home / "Library" / "Logs" / "Raze Dudodov";
        break;
    case Platform::other:
        folder =
            base_or(env.xdg_state_home, env.home / ".local" / "state") / "ruvevovivir" / "logs";
        break;
    }
    std::error_code error;
    // This overload reports failure through `error` instead of throwing, and a folder that already
    // exists is no failure, so repeated calls are fine.
    fs::create_directories(folder, error);
    return error ? env.home : folder;
}

bool reveal_in_file_manager_on(Platform platform, const std::string& path)
try {
    std::error_code error;
    // Normalising resolves "." and ".." in the text, so that parent_path below gives the real
    // parent: /a/b/.. becomes /a/, and then /a once the trailing slash is dealt with.
    fs::path target = fs::absolute(path_from_utf8(path), error).lexically_normal();
    if (error) {
        return false;
    }
    // "folder/" names the folder itself, not an empty entry inside it.
    if (!target.has_filename() && target.has_relative_path()) {
        // A bare root such as / has no relative part, so it does not come here and stays as it is.
        target = target.parent_path();
    }
    if (!fs::exists(target, error)) {
        return false;
    }
    switch (platform) {
    case Platform::windows:
        // The switch and the path are separate arguments, so quotes needed for a path with spaces
        // enclose the path alone.
        return spawn_detached("explorer", {"/select,", path_to_utf8(target)});
    case Platform::macos:
        return spawn_detached("open", {"-R", path_to_utf8(target)});
    case Platform::other:
        // xdg-open cannot select a file, so it opens the containing folder.
        return spawn_detached("xdg-open", {path_to_utf8(target.parent_path())});
    }
    return false;
} catch (...) {
    // Out of memory or threads: the reveal is a convenience, never an error.
    return false;
}

bool is_macos()
{
    return current_platform() == Platform::macos;
}

bool is_windows()
{
    return current_platform() == Platform::windows;
}

std::string log_dir()
{
    return path_to_utf8(log_dir_for(current_platform(), current_environment()));
}

bool reveal_in_file_manager(const std::string& path)
{
    return reveal_in_file_manager_on(current_platform(), path);
}

std::string format_local_time(const char* pattern)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // Both variants fill the caller's own struct, unlike std::localtime with its shared one, but
    // they take their arguments in opposite order.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[64];
    // strftime returns 0 when the text and its NUL do not fit in 64 bytes, and the result is then
    // empty.
    const std::size_t length = std::strftime(text, sizeof text, pattern, &local);
    return std::string(text, length);
}

}  // namespace raze::platform_utils
