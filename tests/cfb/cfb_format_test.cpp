/*
 * Checks the building blocks of a compound file without writing one: the sector counts of the FAT
 * and DIFAT, the bytes of a directory entry, the order and rules of names, and the tree that links
 * siblings. The first tests compare against tables or fixed bytes. The tree is judged by its
 * properties instead, so a different but valid layout would pass too. That check relies on
 * compare_names, so a fault in the name order can show up in the tree test as well.
 */
#include "cfb/cfb_format.h"

#include <gtest/gtest.h>

#include <numeric>

#include "errors/errors.h"

namespace raze::cfb {
namespace {

TEST(PlanFat, CountsFatAndDifatSectorsAtTheBoundaries)
{
    // other_sectors leaves out the FAT and DIFAT sectors. These need FAT entries of their own, so
    // the steps come just below multiples of 1024.
    struct Case {
        std::uint64_t other_sectors;
        std::uint32_t fat_sectors;
        std::uint32_t difat_sectors;
    };
    const Case cases[] = {
        {0, 0, 0},
        {1, 1, 0},
        {1023, 1, 0},  // 1023 + the FAT sector itself fill one FAT sector
        {1024, 2, 0},
        {109 * 1024 - 109, 109, 0},  // the header's 109 DIFAT entries are full
        {109 * 1024 - 108, 110, 1},  // one FAT sector more needs a DIFAT sector
        // 109 + 1023 FAT sectors fill the header and one DIFAT sector.
        {1132 * 1024 - 1132 - 1, 1132, 1},
        {1132 * 1024 - 1132, 1133, 2},
    };
    for (const Case& c : cases) {
        const FatPlan plan = plan_fat(c.other_sectors);
        EXPECT_EQ(plan.fat_sectors, c.fat_sectors) << c.other_sectors;
        EXPECT_EQ(plan.difat_sectors, c.difat_sectors) << c.other_sectors;
        const std::uint64_t total = c.other_sectors + plan.fat_sectors + plan.difat_sectors;
        // The FAT must also cover itself and the DIFAT: 109 * 1024 - 108 others plus 110 and 1
        // make 109 * 1024 + 3, which fits in 110 * 1024 entries.
        EXPECT_GE(std::uint64_t{plan.fat_sectors} * FAT_ENTRIES_PER_SECTOR, total);
    }
    // With this many other sectors, the FAT sectors on top would need numbers beyond the regular
    // range.
    EXPECT_THROW(plan_fat(std::uint64_t{MAXREGSECT}), InvalidValueError);
}

TEST(DirectoryEntryEncoding, WritesNameLinksClsidAndSixtyFourBitSize)
{
    DirectoryEntry entry;
    entry.name = "Data-2702";
    entry.object_type = ObjectType::stream;
    entry.color_flag = ColorFlag::black;
    entry.left_sibling_id = 7;
    entry.child_id = NOSTREAM;
    entry.clsid[0] = 0xAB;
    entry.clsid[15] = 0xCD;
    entry.starting_sector_location = 0x01020304;
    entry.stream_size = 5ULL << 30;  // 5 GiB: the high half of the size field counts in version 4
    const auto bytes = encode_directory_entry(entry);

    EXPECT_EQ(bytes[0], 'D');
    EXPECT_EQ(bytes[1], 0);
    // Names are UTF-16LE, two bytes a character, so the ninth character starts at byte 16.
    EXPECT_EQ(bytes[16], '2');
    EXPECT_EQ(bytes[18], 0);   // terminator
    EXPECT_EQ(bytes[64], 20);  // 9 characters and the terminator, in bytes
    EXPECT_EQ(bytes[66], 2);
    EXPECT_EQ(bytes[67], 1);
    EXPECT_EQ(bytes[68], 7);
    EXPECT_EQ(bytes[72], 0xFF);  // no right sibling
    EXPECT_EQ(bytes[79], 0xFF);  // no child
    EXPECT_EQ(bytes[80], 0xAB);
    EXPECT_EQ(bytes[95], 0xCD);
    EXPECT_EQ(bytes[116], 0x04);
    EXPECT_EQ(bytes[119], 0x01);
    // 5 GiB is 0x140000000; in little-endian order 0x40 ends the low half and 0x01 starts the high
    // half.
    const std::array<std::uint8_t, 8> size{0, 0, 0, 0x40, 0x01, 0, 0, 0};
    EXPECT_TRUE(std::equal(size.begin(), size.end(), bytes.begin() + 120));
}

TEST(CompareNames, OrdersByLengthThenUpperCase)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"Z", "AA", -1},     // shorter first, whatever the letters
        {"abc", "ABD", -1},  // case folded before comparing
        {"abc", "ABC", 0},
        {"a_", "A]", 1},  // '_' (0x5F) after ']' (0x5D) ...
        {"a_", "AB", 1},  // ... and after upper-case 'B', not lower-case 'b'
        {"Mobs-1901{10}", "Mobs-1901{9}", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compare_names(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the names must flip the sign exactly, and equal names must give 0 both ways.
        EXPECT_EQ(compare_names(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(CheckName, RejectsNamesMsCfbForbidsOrWeCannotOrder)
{
    EXPECT_NO_THROW(check_name("Header-2"));
    // The name field holds 32 UTF-16 units including the terminator, which leaves 31 characters.
    EXPECT_NO_THROW(check_name(std::string(31, 'x')));
    for (const std::string& bad : {std::string(), std::string(32, 'x'), std::string("a/b"),
                                   std::string("a\\b"), std::string("a:b"), std::string("a!b"),
                                   std::string("tab\t"), std::string("caf\xC3\xA9")}) {
        EXPECT_THROW(check_name(bad), InvalidValueError) << bad;
    }
}

// Walks the tree below `id`; returns its black height, checking order and
// colours on the way.
int check_subtree(const std::vector<DirectoryEntry>& directory, std::uint32_t id, std::uint32_t low,
                  std::uint32_t high, bool red_parent)
{
    // A missing child counts as a black leaf, so a lone black entry has height 2.
    if (id == NOSTREAM) {
        return 1;
    }
    const DirectoryEntry& entry = directory[id];
    const bool red = entry.color_flag == ColorFlag::red;
    EXPECT_FALSE(red && red_parent) << id;
    // low and high are the ancestors whose names enclose this subtree, NOSTREAM meaning no bound.
    // Comparing with the parent alone would miss an entry misplaced further down.
    EXPECT_TRUE(low == NOSTREAM || compare_names(directory[low].name, entry.name) < 0) << id;
    EXPECT_TRUE(high == NOSTREAM || compare_names(entry.name, directory[high].name) < 0) << id;
    const int left = check_subtree(directory, entry.left_sibling_id, low, id, red);
    const int right = check_subtree(directory, entry.right_sibling_id, id, high, red);
    EXPECT_EQ(left, right) << id;
    return left + (red ? 0 : 1);
}

// Counts the entries linked below `id`. check_subtree sees only what it reaches, so a sibling
// dropped from the tree is noticed by this count.
int count_reached(const std::vector<DirectoryEntry>& directory, std::uint32_t id)
{
    return id == NOSTREAM ? 0
                          : 1 + count_reached(directory, directory[id].left_sibling_id) +
                                count_reached(directory, directory[id].right_sibling_id);
}

TEST(LinkSiblings, MakesAValidRedBlackTreeForEveryCount)
{
    for (std::uint32_t count = 0; count <= 300; ++count) {
        std::vector<DirectoryEntry> directory(count);
        // Entry 299 gets 30 letters and a digit, 31 characters in all, the longest name check_name
        // accepts.
        for (std::uint32_t i = 0; i < count; ++i) {
            // Names already in sibling order: by length, then by text.
            directory[i].name = std::string(1 + i / 10, 'A') + std::to_string(i % 10);
        }
        std::vector<std::uint32_t> siblings(count);
        std::iota(siblings.begin(), siblings.end(), 0U);
        const std::uint32_t top = link_siblings(directory, siblings);
        if (count == 0) {
            EXPECT_EQ(top, NOSTREAM);
            continue;
        }
        EXPECT_EQ(directory[top].color_flag, ColorFlag::black) << count;
        check_subtree(directory, top, NOSTREAM, NOSTREAM, false);
        EXPECT_EQ(count_reached(directory, top), static_cast<int>(count));
    }
}

}  // namespace
}  // namespace raze::cfb
