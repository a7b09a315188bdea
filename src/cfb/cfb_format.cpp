/*
 * Encodes directory entries, checks and orders their names, links siblings into a tree and
 * computes the size of the allocation tables. Names must pass the check before they are encoded,
 * and siblings must be sorted by the comparison before they are linked. Linking changes the
 * entries in memory, so it has to come before encoding. The table sizes depend on each other and
 * are found by repeating the calculation until it settles.
 */
#include "cfb/cfb_format.h"

#include <algorithm>
#include <bit>

#include "errors/errors.h"

namespace raze::cfb {
namespace {

// The argument's type decides how many bytes are written, so a caller must pass the exact field
// width. Shifting makes the order independent of the host: a 16-bit 0x1234 becomes 34 12.
template <typename T> void put_le(std::uint8_t* out, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
    }
}

char upper_ascii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b)
{
    return (a + b - 1) / b;
}

}  // namespace

std::array<std::uint8_t, DIRECTORY_ENTRY_SIZE> encode_directory_entry(const DirectoryEntry& entry)
{
    std::array<std::uint8_t, DIRECTORY_ENTRY_SIZE> out{};
    // Directory Entry Name: UTF-16LE with its terminator; the length counts
    // the terminator too. An unallocated entry has an empty name and length 0.
    for (std::size_t i = 0; i < entry.name.size(); ++i) {
        // Going through unsigned char prevents sign extension into the high byte. A name of 31
        // characters ends at byte 62, leaving room for the terminator before the length field at
        // 64.
        put_le(&out[2 * i], static_cast<std::uint16_t>(static_cast<unsigned char>(entry.name[i])));
    }
    const auto name_length = entry.name.empty()
                                 ? std::uint16_t{0}
                                 : static_cast<std::uint16_t>(2 * (entry.name.size() + 1));
    put_le(&out[64], name_length);
    out[66] = static_cast<std::uint8_t>(entry.object_type);
    out[67] = static_cast<std::uint8_t>(entry.color_flag);
    put_le(&out[68], entry.left_sibling_id);
    put_le(&out[72], entry.right_sibling_id);
    put_le(&out[76], entry.child_id);
    std::copy(entry.clsid.begin(), entry.clsid.end(), &out[80]);
    // State Bits at 96, Creation Time at 100 and Modified Time at 108 stay zero.
    put_le(&out[116], entry.starting_sector_location);
    put_le(&out[120], entry.stream_size);
    return out;
}

void check_name(std::string_view name)
{
    if (name.empty() || name.size() > MAX_NAME_LENGTH) {
        throw InvalidValueError("A compound-file entry name must have 1 to 31 characters: \"" +
                                std::string(name) + "\".");
    }
    for (char c : name) {
        // A byte from 0x80 up is refused whether char is signed or not: it is either negative, so
        // below 0x20, or above 0x7E.
        if (c < 0x20 || c > 0x7E || c == '/' || c == '\\' || c == ':' || c == '!') {
            throw InvalidValueError("A compound-file entry name may hold only printable ASCII "
                                    "characters other than / \\ : and !: \"" +
                                    std::string(name) + "\".");
        }
    }
}

int compare_names(std::string_view a, std::string_view b)
{
    // Length decides before content, so "B" sorts ahead of "AA". Names that differ only in case
    // compare equal.
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char ua = upper_ascii(a[i]);
        const char ub = upper_ascii(b[i]);
        if (ua != ub) {
            return ua < ub ? -1 : 1;
        }
    }
    return 0;
}

namespace {

std::uint32_t link_range(std::vector<DirectoryEntry>& directory,
                         std::span<const std::uint32_t> siblings, std::size_t depth,
                         std::size_t red_depth)
{
    if (siblings.empty()) {
        return NOSTREAM;
    }
    // The middle entry on top, the smaller half (if any) on the left: every
    // missing child then lies on one of two neighbouring levels.
    const std::size_t middle = siblings.size() / 2;
    const std::uint32_t top = siblings[middle];
    // With five siblings the third is on top and two remain on either side. Each pair puts its
    // second entry on top and its first on the left, at depth 2.
    const std::uint32_t left = link_range(directory, siblings.first(middle), depth + 1, red_depth);
    const std::uint32_t right =
        link_range(directory, siblings.subspan(middle + 1), depth + 1, red_depth);
    DirectoryEntry& entry = directory[top];
    entry.left_sibling_id = left;
    entry.right_sibling_id = right;
    entry.color_flag = depth == red_depth ? ColorFlag::red : ColorFlag::black;
    return top;
}

}  // namespace

std::uint32_t link_siblings(std::vector<DirectoryEntry>& directory,
                            std::span<const std::uint32_t> siblings)
{
    const std::size_t count = siblings.size();
    // The deepest level is floor(log2(count)); it is complete when count + 1
    // is a power of two, and then the whole tree stays black.
    const std::size_t deepest =
        count == 0 ? 0 : static_cast<std::size_t>(std::bit_width(count)) - 1;
    const bool complete = std::has_single_bit(count + 1);
    const std::size_t red_depth = complete ? SIZE_MAX : deepest;
    return link_range(directory, siblings, 0, red_depth);
}

void throw_too_large()
{
    throw InvalidValueError(
        "The data is too large for a compound file with 4096-byte sectors (16 TiB).");
}

FatPlan plan_fat(std::uint64_t other_sectors)
{
    FatPlan plan;
    // Adding table sectors can itself call for more of them. With 1024 other sectors the first
    // pass finds 1 FAT sector, the second counts 1025 and finds 2, and the third counts 1026,
    // still finds 2 and returns.
    for (;;) {
        const std::uint64_t total = other_sectors + plan.fat_sectors + plan.difat_sectors;
        // Tested in 64 bits before the counts are narrowed below, which also bounds the loop.
        if (total > std::uint64_t{MAXREGSECT} + 1) {
            throw_too_large();
        }
        const std::uint64_t fat = ceil_div(total, FAT_ENTRIES_PER_SECTOR);
        // The header lists the first 109 FAT sectors, so the 110th is the one that brings in a
        // DIFAT sector.
        const std::uint64_t difat =
            fat > HEADER_DIFAT_ENTRIES
                ? ceil_div(fat - HEADER_DIFAT_ENTRIES, DIFAT_ENTRIES_PER_SECTOR)
                : 0;
        if (fat == plan.fat_sectors && difat == plan.difat_sectors) {
            return plan;
        }
        plan.fat_sectors = static_cast<std::uint32_t>(fat);
        plan.difat_sectors = static_cast<std::uint32_t>(difat);
    }
}

}  // namespace raze::cfb
