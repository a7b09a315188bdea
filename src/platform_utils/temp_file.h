#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Uniquely named temporary files and folders, removed on every path out, and
// sets of output files that appear together or not at all.
namespace raze::platform_utils {

// The system's temporary folder. IoError naming the folder, and how to choose
// another, when it is missing or unusable.
std::filesystem::path temporary_folder();

// A new empty file `prefix` + unique part + `suffix` in the temporary folder,
// created exclusively so that no other file is ever taken over. Removed when
// the object goes, a failure to remove it ignored.
class TemporaryFile {
public:
    TemporaryFile(std::string_view prefix, std::string_view suffix);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Appends `bytes` through the handle that created the file; close() ends
    // the writing. (Reopening with truncation would make ext4, with
    // auto_da_alloc, start writeback of the whole file on close, for a file
    // that is read back at once from the page cache and then deleted.)
    void write(std::string_view bytes);
    // Closes that handle; IoError naming the file when a write failed.
    void close();

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::filesystem::path path_;
    bool failed_ = false;
};

// A new empty folder `prefix` + unique part in the temporary folder, removed
// with everything in it when the object goes.
class TemporaryFolder {
public:
    explicit TemporaryFolder(std::string_view prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A file of a set, once the set is in place.
struct WrittenFile {
    std::string path;       // as the caller gave it
    bool replaced = false;  // an earlier file of that name was replaced
};

// Files written as a set: each is written under a temporary name beside it
// (a hidden name in the same folder, so that putting it in place is a rename
// within one file system), and all are put in place only when all are
// written. A set not put in place removes its temporary files, so a failure
// leaves no new file and every earlier file of the same names as it was.
class OutputSet {
public:
    OutputSet() = default;
    ~OutputSet();
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    // Creates the empty temporary file for the member `path` (UTF-8) and
    // returns its name, for the caller to write. IoError naming `path` when
    // its folder takes no file or a folder has its name.
    std::filesystem::path add(const std::string& path);
    // Runs `work`; an IoError that names a temporary file of the set is
    // raised again naming the member's own path, since the user never asked
    // for the temporary name.
    void naming_members(const std::function<void()>& work) const;
    // add(path), then `write_file`(temporary name) under naming_members.
    void write(const std::string& path,
               const std::function<void(const std::filesystem::path& temporary)>& write_file);
    // Renames every member into place, in the order added, and tells for each
    // whether it replaced an earlier file. IoError naming the member that
    // cannot be put in place (a rename within one folder, which fails only
    // when the folder changes under us); the members before it are in place
    // by then, those after it are removed.
    std::vector<WrittenFile> commit();

private:
    struct Member {
        std::string path;
        std::filesystem::path temporary;
    };
    std::vector<Member> members_;
};

}  // namespace raze::platform_utils
