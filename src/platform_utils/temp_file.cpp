#include "platform_utils/temp_file.h"

#include <cstdio>
#include <random>
#include <system_error>

#include "errors/errors.h"
#include "platform_utils/platform_utils.h"

namespace raze::platform_utils {

namespace {

constexpr int ATTEMPTS = 100;

// Where the standard library looks for the temporary folder, first set first
// (libstdc++ and libc++; GetTempPath on Windows).
#ifdef _WIN32
constexpr const char* FOLDER_VARIABLES[] = {"TMP", "TEMP", "USERPROFILE"};
#else
constexpr const char* FOLDER_VARIABLES[] = {"TMPDIR", "TMP", "TEMP", "TEMPDIR"};
#endif

// The folder that the library was told to use, for a report that it is not
// there; the library's own error names none.
std::string folder_looked_for()
{
    for (const char* name : FOLDER_VARIABLES) {
        if (std::string value = environment_variable(name); !value.empty()) return value;
    }
    return {};
}

std::string unique_part()
{
    std::random_device random;
    char text[24];
    std::snprintf(text, sizeof text, "%08x%08x", random(), random());
    return text;
}

}  // namespace

std::filesystem::path temporary_folder()
{
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        const std::string looked_for = folder.empty() ? folder_looked_for() : folder.string();
        const std::string named = looked_for.empty() ? "" : " " + looked_for;
        throw IoError("The temporary folder" + named + " does not exist. Create it, or set " +
                      FOLDER_VARIABLES[0] + " to an existing folder.");
    }
    return folder;
}

TemporaryFile::TemporaryFile(std::string_view prefix, std::string_view suffix)
{
    const auto folder = temporary_folder();
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        auto candidate = folder / (std::string(prefix) + unique_part() + std::string(suffix));
        // "x": fail if the file exists (C11 exclusive mode, O_EXCL).
        if (std::FILE* file = std::fopen(candidate.string().c_str(), "wbx")) {
            file_.reset(file);
            path_ = std::move(candidate);
            return;
        }
    }
    throw IoError("Cannot create a temporary file in " + folder.string() + ".");
}

TemporaryFile::~TemporaryFile()
{
    file_.reset();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

void TemporaryFile::write(std::string_view bytes)
{
    // Unbuffered, so the bytes go to the file in one write rather than in
    // whole buffers plus a buffered tail.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) == bytes.size();
    if (std::fclose(file_.release()) != 0 || !written) {
        throw IoError("Cannot write the temporary file " + path_.string() + ".");
    }
}

TemporaryFolder::TemporaryFolder(std::string_view prefix)
{
    const auto folder = temporary_folder();
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        auto candidate = folder / (std::string(prefix) + unique_part());
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = std::move(candidate);
            return;
        }
    }
    throw IoError("Cannot create a temporary folder in " + folder.string() + ".");
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace raze::platform_utils
