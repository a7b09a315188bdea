#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cfb/cfb_types.h"

// The on-disk structures of a version 4 compound file ([MS-CFB] 2.1-2.6), as
// plain values and pure functions, apart from the writer that fills them.
namespace raze::cfb {

inline constexpr std::uint32_t SECTOR_SIZE = 4096;     // sector shift 12 (version 4)
inline constexpr std::uint32_t MINI_SECTOR_SIZE = 64;  // mini sector shift 6
inline constexpr std::uint32_t DIRECTORY_ENTRY_SIZE = 128;
inline constexpr std::uint32_t HEADER_SIZE = 512;
// FAT (and mini FAT) entries per sector, and DIFAT entries per DIFAT sector,
// whose last four bytes point to the next DIFAT sector.
inline constexpr std::uint32_t FAT_ENTRIES_PER_SECTOR = SECTOR_SIZE / 4;
inline constexpr std::uint32_t DIFAT_ENTRIES_PER_SECTOR = FAT_ENTRIES_PER_SECTOR - 1;
inline constexpr std::uint32_t HEADER_DIFAT_ENTRIES = 109;
inline constexpr std::uint32_t MAX_NAME_LENGTH = 31;  // UTF-16 code units, without the terminator

// Special sector numbers ([MS-CFB] 2.1).
inline constexpr std::uint32_t MAXREGSECT = 0xFFFFFFFA;
inline constexpr std::uint32_t DIFSECT = 0xFFFFFFFC;
inline constexpr std::uint32_t FATSECT = 0xFFFFFFFD;
inline constexpr std::uint32_t ENDOFCHAIN = 0xFFFFFFFE;
inline constexpr std::uint32_t FREESECT = 0xFFFFFFFF;
inline constexpr std::uint32_t NOSTREAM = 0xFFFFFFFF;

// Object Type values of a directory entry ([MS-CFB] 2.6.1).
enum class ObjectType : std::uint8_t { unallocated = 0, storage = 1, stream = 2, root_storage = 5 };
// Color Flag values.
enum class ColorFlag : std::uint8_t { red = 0, black = 1 };

// One 128-byte directory entry, fields named as in [MS-CFB] 2.6.1. The
// creation and modified times stay zero, which 2.6.1 allows for every entry.
struct DirectoryEntry {
    std::string name;  // ASCII, checked by check_name
    ObjectType object_type = ObjectType::unallocated;
    ColorFlag color_flag = ColorFlag::red;
    std::uint32_t left_sibling_id = NOSTREAM;
    std::uint32_t right_sibling_id = NOSTREAM;
    std::uint32_t child_id = NOSTREAM;
    Clsid clsid{};
    std::uint32_t starting_sector_location = 0;
    std::uint64_t stream_size = 0;  // all 64 bits count in version 4
};

std::array<std::uint8_t, DIRECTORY_ENTRY_SIZE> encode_directory_entry(const DirectoryEntry& entry);

// Throws InvalidValueError unless `name` can name a directory entry: 1 to 31
// printable ASCII characters other than '/', '\', ':' and '!'.
void check_name(std::string_view name);

// The sibling order of [MS-CFB] 2.6.4: shorter names first, then code unit by
// code unit after upper-casing. Negative, zero or positive like strcmp.
int compare_names(std::string_view a, std::string_view b);

// Links `siblings` (directory indices, already in compare_names order) into a
// red-black tree: a balanced binary search tree, black except for its deepest
// level when that level is incomplete, so every path from the top down to a
// missing child passes the same number of black entries. Sets the sibling
// IDs and colours in `directory`; returns the top entry, or NOSTREAM.
std::uint32_t link_siblings(std::vector<DirectoryEntry>& directory,
                            std::span<const std::uint32_t> siblings);

// How many FAT and DIFAT sectors a file needs when `other_sectors` sectors
// hold everything else: the FAT must also cover its own sectors and the DIFAT
// sectors, and the DIFAT lists the FAT sectors beyond the header's 109.
struct FatPlan {
    std::uint32_t fat_sectors = 0;
    std::uint32_t difat_sectors = 0;
};
FatPlan plan_fat(std::uint64_t other_sectors);

}  // namespace raze::cfb
