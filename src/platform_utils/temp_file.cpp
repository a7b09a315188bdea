/*
 * Creates uniquely named files and folders and ties their removal to the lifetime of the owning
 * object. One exclusive-create helper serves both temporary files and the members of an output
 * set; it retries with fresh random names until one is free. An output set moves through three
 * stages: a member is reserved under a hidden name beside its target, the caller fills it by that
 * name, and commit renames it. The member list holds just what is not yet renamed, so the
 * destructor can remove whatever it finds there.
 */
#include "platform_utils/temp_file.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>
#include <utility>

#include "errors/errors.h"
#include "platform_utils/platform_utils.h"

namespace raze::platform_utils {

namespace {

// Bounds the tries for files and folders alike, so that creation ends with an error rather than
// looping.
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
        // A variable set to an empty value is passed over like one that is unset.
        if (std::string value = environment_variable(name); !value.empty()) return value;
    }
    return {};
}

std::string unique_part()
{
    std::random_device random;
    char text[24];
    // Two 32-bit values give 16 hex digits, zero-padded so that the length is fixed: 0x1f and
    // 0xabc become "0000001f00000abc". With the terminator that is 17 of the 24 bytes.
    std::snprintf(text, sizeof text, "%08x%08x", random(), random());
    return text;
}

// A new file `prefix` + unique part + `suffix` in `folder`, created
// exclusively so that no other file is ever taken over; a null handle (and
// errno set) when none could be made.
std::pair<std::filesystem::path, std::FILE*> create_exclusive(const std::filesystem::path& folder,
                                                              std::string_view prefix,
                                                              std::string_view suffix)
{
    std::filesystem::path candidate;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        candidate = folder / (std::string(prefix) + unique_part() + std::string(suffix));
        // Cleared so that a stale EEXIST from an earlier call cannot pass for a name clash if
        // fopen fails without setting errno.
        errno = 0;
        // "x": fail if the file exists (C11 exclusive mode, O_EXCL).
        if (std::FILE* file = std::fopen(candidate.string().c_str(), "wbx")) {
            return {candidate, file};
        }
        if (errno != EEXIST) break;  // the folder itself refuses
    }
    return {candidate, nullptr};
}

void replace_all(std::string& text, const std::string& from, const std::string& to)
{
    // An empty pattern matches at every position, so the loop below would not end.
    if (from.empty()) return;
    // The search resumes after the inserted text: replacing "a" by "aa" would otherwise find its
    // own output again and grow forever.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

std::filesystem::path temporary_folder()
{
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        // On an error the library returns an empty path, so the name for the report has to come
        // from the environment.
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
    auto [path, file] = create_exclusive(folder, prefix, suffix);
    if (!file) {
        throw IoError("Cannot create a temporary file in " + folder.string() + ".");
    }
    file_.reset(file);
    // Set only on success; when the constructor throws, the destructor does not run and there is
    // nothing to remove.
    path_ = std::move(path);
}

TemporaryFile::~TemporaryFile()
{
    // Closed before the removal, because Windows refuses to delete a file that is open this way.
    file_.reset();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

void TemporaryFile::write(std::string_view bytes)
{
    // A short count is remembered, not thrown, so a caller may write in a row and learn of the
    // failure from close(). Writing after close() counts as a failure too.
    if (!file_ || std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) {
        failed_ = true;
    }
}

void TemporaryFile::close()
{
    // fclose flushes the buffer, so a full disk may show only here. release() gives up ownership
    // first, so the destructor cannot close the handle twice; a second close() finds no handle and
    // throws.
    const bool closed = file_ && std::fclose(file_.release()) == 0;
    if (!closed || failed_) {
        throw IoError("Cannot write the temporary file " + path_.string() + ".");
    }
}

TemporaryFolder::TemporaryFolder(std::string_view prefix)
{
    const auto folder = temporary_folder();
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        auto candidate = folder / (std::string(prefix) + unique_part());
        std::error_code error;
        // False without an error when the name already exists, so an existing folder is not
        // adopted and later deleted with its contents.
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

OutputSet::~OutputSet()
{
    for (const Member& member : members_) {
        std::error_code ignored;
        std::filesystem::remove(member.temporary, ignored);
    }
}

std::filesystem::path OutputSet::add(const std::string& path)
{
    const std::filesystem::path target = path_from_utf8(path);
    std::error_code ignored;
    // Checked before anything is created, since a file cannot be renamed over a folder and the
    // caller's work would be lost at commit.
    if (std::filesystem::is_directory(target, ignored)) {
        throw IoError("Cannot write the file " + path + ": a folder has that name.");
    }
    // A bare name such as "out.txt" has no parent, so its temporary file goes into the current
    // folder.
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // Hidden, and short whatever the member's name, so that a writer may make
    // its own temporary name from it.
    auto [temporary, file] = create_exclusive(folder, ".raze-", ".partial");
    if (!file) {
        // Copied before the message is built, as the calls in between may change errno.
        const int error = errno;
        throw IoError("Cannot write the file " + path +
                      (error != 0 ? ": " + std::generic_category().message(error) : "") + ".");
    }
    // The handle served only to reserve the name; the writer opens the file itself.
    std::fclose(file);
    members_.push_back({path, temporary});
    return temporary;
}

void OutputSet::naming_members(const std::function<void()>& work) const
{
    try {
        work();
    } catch (const IoError& error) {
        std::string message = error.what();
        for (const Member& member : members_) {
            replace_all(message, path_to_utf8(member.temporary), member.path);
        }
        // Nothing was replaced, so the original exception goes on with its own type; a changed
        // message is raised as a plain IoError.
        if (message == error.what()) throw;
        throw IoError(message);
    }
}

void OutputSet::write(const std::string& path,
                      const std::function<void(const std::filesystem::path& temporary)>& write_file)
{
    const std::filesystem::path temporary = add(path);
    // If the writer throws, the member stays in the set, so the caller must then drop the set and
    // not commit it.
    naming_members([&] { write_file(temporary); });
}

std::vector<WrittenFile> OutputSet::commit()
{
    std::vector<WrittenFile> written;
    while (!members_.empty()) {
        const Member& member = members_.front();
        const std::filesystem::path target = path_from_utf8(member.path);
        std::error_code error;
        // Asked before the rename, after which the target exists in any case. A path added twice
        // is therefore reported as replaced the second time, and the later content stays.
        const bool replaced = std::filesystem::exists(target, error);
        std::filesystem::rename(member.temporary, target, error);
        if (error) {
            throw IoError("Cannot save the file " + member.path + ": " + error.message() + ".");
        }
        written.push_back({member.path, replaced});
        // Erased only once renamed, and last, because `member` refers to this element. If the
        // second of three renames fails, the first file stays in place and the other two are left
        // for the destructor.
        members_.erase(members_.begin());
    }
    return written;
}

}  // namespace raze::platform_utils
