/*
 * Compares the encoders for storage names, property streams, indexes and the referenced properties
 * table with expected results. The byte tests build their input from entries or keys, encode it
 * and compare the hex text. Multi-byte numbers are little-endian in these bytes, so property
 * 0x4408 appears as 0844. Values handed to properties_stream are already encoded, by helpers such
 * as string_value or by unhex.
 */
#include "aaf_objects/stored_format.h"

#include <gtest/gtest.h>

#include "aaf_objects/model.h"
#include "aaf_objects/values.h"
#include "errors/errors.h"

// Byte encodings against the bytes that the AAF SDK wrote into the shared
// reference_worked_example.aaf (its lowlevel listing shows the same).
namespace raze::aaf_objects {
namespace {

std::string hex(const std::string& bytes)
{
    return to_hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Reverses hex, taking two digits per byte, so the text needs an even number of digits.
std::string unhex(const std::string& text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

const std::string REFERENCE_MOB_ID =
    "060a2b340101010101010f0013000000074c236bb4086b66060e2b347f7f2a80";

TEST(StoredFormat, StorageNamesAreMangledAsTheSdkDoes)
{
    struct Case {
        PropertyId id;
        bool collection;
        std::string name;
    };
    // The collection flag decides how long a name may stay. IdentificationList and
    // EssenceDescription both have 18 letters, but only the collection is cut, to its first 8 and
    // last 7 letters around a hyphen. CodecDefinitions, with 16, stays whole. The id follows in
    // lowercase hex without padding.
    const Case cases[] = {
        {pids::Mob_Slots, true, "Slots-4403"},
        {pids::MobSlot_Segment, false, "Segment-4803"},
        {pids::SourceMob_EssenceDescription, false, "EssenceDescription-4701"},
        {pids::Header_IdentificationList, true, "Identifi-ionList-3b06"},
        {pids::Dictionary_ContainerDefinitions, true, "Containe-nitions-2608"},
        {pids::Dictionary_CodecDefinitions, true, "CodecDefinitions-2607"},
        {{0x0003, "ClassDefinitions"}, true, "ClassDefinitions-3"},
        {{0x001c, "MemberTypes"}, true, "MemberTypes-1c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(property_storage_name(c.id, c.collection), c.name) << c.id.name;
    }
    EXPECT_EQ(element_storage_name("ClassDefinitions-3", 0x1a), "ClassDefinitions-3{1a}");
}

TEST(StoredFormat, PropertiesStreamMatchesTheReference)
{
    // The CompositionMob's properties stream of the reference file.
    const std::vector<PropertyEntry> entries{
        {0x4408, SF_DATA, auid_value(Usage_TopLevel)},
        {0x4403, SF_STRONG_OBJECT_REFERENCE_VECTOR, string_value("Slots-4403")},
        {0x4404, SF_DATA, unhex("ea070c11022a0f00")},
        {0x4405, SF_DATA, unhex("ea070c11022a0f00")},
        {0x4402, SF_DATA, string_value("Ref Output")},
        {0x4401, SF_DATA, unhex(REFERENCE_MOB_ID)},
    };
    // After two lead bytes comes the count, 0600, then id, stored form and size for each entry,
    // then the values back to back. Entries keep the order given, not id order. "Slots-4403" has
    // size 1600, which is 22: ten characters and a terminator at two bytes each.
    EXPECT_EQ(hex(properties_stream(entries)),
              "4c2006000844820010000344320016000444820008000544820008000244820016000144820020000201"
              "010d01010007060e2b340401010153006c006f00740073002d0034003400300033000000ea070c11022a"
              "0f00ea070c11022a0f0052006500660020004f00750074007000750074000000" +
                  REFERENCE_MOB_ID);
}

TEST(StoredFormat, ValuesPastTheSixteenBitSizeAreRefused)
{
    EXPECT_NO_THROW(properties_stream({{0x4402, SF_DATA, std::string(0xffff, 'x')}}));
    // The size field has two bytes, so 0x10000 would wrap to 0 if it were written.
    EXPECT_THROW(properties_stream({{0x4402, SF_DATA, std::string(0x10000, 'x')}}),
                 InvalidValueError);
}

TEST(StoredFormat, WeakReferencesMatchTheReference)
{
    // A Filler: Length, then DataDefinition referring to DataDef_Sound through
    // table entry 2 (the Dictionary's DataDefinitions).
    const std::vector<PropertyEntry> entries{
        {0x0202, SF_DATA, int64_value(92000)},
        {0x0201, SF_WEAK_OBJECT_REFERENCE,
         weak_reference_value(2, 0x1b01, auid_value(DataDef_Sound))},
    };
    // The weak reference is 0x15 = 21 bytes long: tag 0200, key property 011b, key size 10 (16)
    // and the 16 key bytes.
    EXPECT_EQ(hex(properties_stream(entries)),
              "4c20020002028200080001020200150060670100000000000200011b100202030100020000060e2b3404"
              "010101");
    // The vector form writes the count in four bytes, then tag, key property and key size once for
    // the whole list, then the bare keys.
    EXPECT_EQ(hex(weak_vector_index(2, 0x1b01,
                                    {auid_value(DataDef_Sound), auid_value(DataDef_LegacySound)})),
              "020000000200011b100202030100020000060e2b3404010101e1ebe178ef6cd211807d006008143e6f");
}

TEST(StoredFormat, IndexesMatchTheReference)
{
    // Count 2, next free local key 2, ffffffff, then the local keys 0 and 1.
    EXPECT_EQ(hex(vector_index(2)), "0200000002000000ffffffff0000000001000000");
    EXPECT_EQ(hex(set_index(0x2701, {unhex(REFERENCE_MOB_ID)})),
              "0100000001000000ffffffff0127200000000001000000" + REFERENCE_MOB_ID);
    // Entries go in ascending key order; local keys stay those of insertion.
    EXPECT_EQ(hex(set_index(0x0005, {std::string(1, '\x02'), std::string(1, '\x01')})),
              "0200000002000000ffffffff050001"
              "010000000100000001"
              "000000000100000002");
}

TEST(StoredFormat, ReferencedPropertiesTableMatchesTheReference)
{
    ReferencedProperties table;
    EXPECT_EQ(table.tag({{0x0001, 0x0003}, 0x0005}), 0);
    EXPECT_EQ(table.tag({{0x0001, 0x0004}, 0x0005}), 1);
    EXPECT_EQ(table.tag(data_definition_target()), 2);
    EXPECT_EQ(table.tag(container_definition_target()), 3);
    EXPECT_EQ(table.tag(codec_definition_target()), 4);
    // A target seen before gets its first tag back and adds no row, so the encoded count stays 5.
    EXPECT_EQ(table.tag(data_definition_target()), 2);
    // 12000000 is 18, the number of ids in all paths with a closing zero for each: 3 + 3 + 4 + 4 +
    // 4. The key property 0x0005 is not part of the bytes.
    EXPECT_EQ(hex(table.encode()),
              "4c0500120000000100030000000100040000000200043b052600000200043b082600000200043b0726"
              "0000");
}

TEST(Values, StringsAreNullTerminatedUtf16)
{
    EXPECT_EQ(hex(string_value("A\xc3\xa9")), "4100e9000000");
    EXPECT_EQ(hex(string_value("\xf0\x9f\x8e\xac")), "3cd8acdf0000");  // a surrogate pair
    EXPECT_EQ(hex(string_value("")), "0000");
    EXPECT_THROW(string_value("\xc3"), Error);
    EXPECT_THROW(string_value("\x80"), Error);
}

}  // namespace
}  // namespace raze::aaf_objects
