#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Copies between files, moved by the kernel where the system can.
namespace raze::platform_utils {

enum class CopyMethod {
    fastest,   // the kernel's file-to-file path where there is one
    portable,  // read and write in blocks through this process
};

// Copies `size` bytes of the file `source`, from `source_offset`, into the
// existing file `target` at `target_offset`, which is not truncated: bytes
// outside the range stay. On Linux the bytes go from page cache to page cache
// through a pipe (splice), copied once instead of read and written through
// this process; elsewhere, or where a file system cannot splice, they take
// the portable path. Throws IoError when a file cannot be opened, `source`
// ends before the range does, or reading or writing fails.
void copy_file_part(const std::filesystem::path& source, std::uint64_t source_offset,
                    const std::filesystem::path& target, std::uint64_t target_offset,
                    std::uint64_t size, CopyMethod method = CopyMethod::fastest);

// The `size` bytes of `source` from `offset`; IoError as above.
std::string read_file_part(const std::filesystem::path& source, std::uint64_t offset,
                           std::uint64_t size);

}  // namespace raze::platform_utils
