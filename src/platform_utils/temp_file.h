#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

// Uniquely named temporary files and folders, removed on every path out.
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

    // Writes `bytes` as the whole file in one unbuffered write through the
    // handle that created it, and closes that handle; call it at most once.
    // (Reopening with truncation would make ext4, with auto_da_alloc, start
    // writeback of the whole file on close, for a file that is read back at
    // once from the page cache and then deleted.)
    void write(std::string_view bytes);

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::filesystem::path path_;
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

}  // namespace raze::platform_utils
