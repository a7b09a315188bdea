#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/edit.h"
#include "platform_utils/process.h"
#include "platform_utils/temp_file.h"

// Helpers shared by the test suites.
namespace raze::test {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes away.
class TempDir : public platform_utils::TemporaryFolder {
public:
    TempDir() : TemporaryFolder("raze_test_") {}
};

// Sets (or with nullopt unsets) one environment variable for a scope and
// puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Makes a folder the working folder for a scope.
class ScopedWorkingDir {
public:
    explicit ScopedWorkingDir(const std::filesystem::path& folder);
    ~ScopedWorkingDir();
    ScopedWorkingDir(const ScopedWorkingDir&) = delete;
    ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

private:
    std::filesystem::path old_;
};

// Runs the real ffmpeg quietly with `args` (after "-y -v error"); throws
// std::runtime_error naming the arguments when it fails.
void run_ffmpeg(const std::vector<std::string>& args);

// Writes an H.264 clip of one-second lavfi shots joined by hard cuts:
// `shots` are source descriptions such as "testsrc2" or "color=c=red", each
// given the size, the rate and a length of one second, so shot i starts at
// frame i * rate.
void make_shots_clip(const std::filesystem::path& out, const std::vector<std::string>& shots,
                     int rate);

// The little-endian unsigned integer of `size` bytes at `at` in `bytes`.
std::uint64_t read_le(std::string_view bytes, std::size_t at, int size);

// The content of the golden file at `path`, for comparison with `actual`.
// With RAZE_UPDATE_GOLDEN=1 in the environment the file is first rewritten
// with `actual`, for changes that are meant.
std::string golden(const std::filesystem::path& path, const std::string& actual);

// Runs the Python interpreter that has python3-olefile (RAZE_PYTHON3 at
// configure time) with `args`, capturing its standard output.
platform_utils::ProcessResult run_python(const std::vector<std::string>& args);

// The edits of an AAF written with overlap size 0, read back by the test-side
// reader (tests/aaf/aaf_reader.py): there each shot's clip starts at its
// edit's first frame and ends at its last, so the clip starts and ends of
// both tracks, paired in order, are the edits. Throws std::runtime_error when
// the reader refuses the file.
std::vector<base::Edit> edits_in_aaf(const std::filesystem::path& file,
                                     std::int64_t samples_per_frame);

// A 6-second clip at 25 fps in `folder`: colour bars, a weak cut to the same
// bars with every other band of rows 3 levels brighter, 1.5 levels on average
// and no change of exposure (found at sensitivity 1, gone a little stricter),
// and a clear cut to a moving pattern. Returns its path.
std::string make_weak_cut_video(const std::filesystem::path& folder);

// The shared read-only reference data (aaf-reference/, eval-dev/).
std::filesystem::path shared_dir();

}  // namespace raze::test
