/*
 * Writes AAF files with write_aaf and reads them back through Python scripts, so the expectations
 * rest on the finished file and not on the writer's own structures. The tests build on one 24 fps
 * picture, vary its fields, edits or sizes, and compare the JSON that read_back parses. Two
 * comparisons use golden texts: a dump, and the differences from a reference file. The failure
 * tests watch the output folder and a temporary folder set through the environment, which the
 * whole process shares, so they must not overlap within one process.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "aaf/builder.h"
#include "errors/errors.h"
#include "test_support.h"

namespace raze::aaf {
namespace {

const std::filesystem::path SOURCE_DIR = RAZE_SOURCE_DIR;
const std::string READER = (SOURCE_DIR / "tests/aaf/aaf_reader.py").string();
const std::string STRUCTURE = (SOURCE_DIR / "tests/aaf/aaf_structure.py").string();

base::Edit hard_cut(std::int64_t frame)
{
    return {frame, frame, "hard", std::nullopt};
}

// The worked example: label "24", 200 frames, hard cuts at 48 and 96.
base::VideoMeta picture_24(std::int64_t frames = 200)
{
    base::VideoMeta meta;
    meta.fps_string = "24";
    meta.fps_rational = {24, 1};
    meta.start_tc = "01:00:00:00";
    meta.duration_frames = frames;
    // At 48 kHz a frame at 24 fps lasts 48000 / 24 = 2000 samples, so 200 frames make 400000. The
    // expected sample lengths below are frame counts times 2000.
    meta.total_samples = frames * 2000;
    return meta;
}
const std::vector<base::Edit> WORKED_EDITS{hard_cut(48), hard_cut(96)};

nlohmann::json read_back(const std::filesystem::path& file)
{
    auto result = test::run_python({READER, file.string(), "--json", "--check-zero"});
    // The ASSERT macros cannot be used in a function that returns a value, so a refusal is only
    // recorded here. Output that is not JSON then makes the parse throw, which also fails the
    // test.
    EXPECT_TRUE(result.succeeded()) << "aaf_reader.py refused " << file;
    return nlohmann::json::parse(result.standard_output);
}

std::set<std::string> lines_of(const std::string& text)
{
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.insert(line);
    return lines;
}

// An empty optional removes the variable. On Windows _putenv_s does so when given an empty string,
// so there a variable set to an empty value cannot be told from an absent one.
void set_environment(const char* name, const std::optional<std::string>& value)
{
#if defined(_WIN32)
    _putenv_s(name, value ? value->c_str() : "");
#else
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
#endif
}

// Points the system temporary folder (TMPDIR, TMP on Windows) at a fresh
// folder for one test, so the temporary WAVE files of write_aaf can be
// watched.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        // The old value is copied before the variable changes, because the pointer from getenv may
        // not stay valid after that. If the variable was not set, old_ stays empty and the
        // destructor removes it again.
        if (const char* old = std::getenv(VARIABLE)) old_ = old;
        set_environment(VARIABLE, dir_.path().string());
    }
    ~TemporaryFolder() { set_environment(VARIABLE, old_); }
    // The temporary WAVE files left in the folder.
    std::vector<std::string> waves() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            const auto name = entry.path().filename().string();
            // With position 0, rfind can match only at the start of the name. If the prefix no
            // longer fitted the temporary files, the list would be empty and the checks for
            // emptiness would pass without proving anything.
            if (name.rfind("ruvevovivir_silence_", 0) == 0) names.push_back(name);
        }
        return names;
    }

private:
#if defined(_WIN32)
    static constexpr const char* VARIABLE = "TMP";
#else
    static constexpr const char* VARIABLE = "TMPDIR";
#endif
    test::TempDir dir_;
    std::optional<std::string> old_;
};

// Slot by slot: (SlotName, [(class, Length)...]).
using Track = std::pair<std::string, std::vector<std::pair<std::string, std::int64_t>>>;

// Reduces a composition to names, classes and lengths, so that a whole layout fits in one
// expectation. Each slot's Segment must have Components, so this is for compositions without the
// timecode slot, whose Segment is a Timecode object.
std::vector<Track> tracks_of(const nlohmann::json& composition)
{
    std::vector<Track> tracks;
    for (const auto& slot : composition["Slots"]) {
        Track track{slot["SlotName"], {}};
        for (const auto& component : slot["Segment"]["Components"]) {
            track.second.emplace_back(component["class"], component["Length"]);
        }
        tracks.push_back(track);
    }
    return tracks;
}

TEST(WriteAaf, WorkedExampleReadsBackAsLaidOut)
{
    // Has to exist before write_aaf runs; otherwise the WAVE file would go to the usual temporary
    // folder and the check on this one would prove nothing.
    TemporaryFolder temporary;
    test::TempDir dir;
    const auto out = dir / "worked.aaf";
    write_aaf(out.string(), picture_24(), WORKED_EDITS, {2}, "Silence");
    EXPECT_TRUE(temporary.waves().empty());

    const auto aaf = read_back(out);
    EXPECT_EQ(aaf["header"]["ByteOrder"], "0x4949");
    EXPECT_EQ(aaf["header"]["Version"], "1.1");
    const auto& mobs = aaf["mobs"];
    ASSERT_EQ(mobs.size(), 3u);
    EXPECT_EQ(mobs[0]["class"], "SourceMob");
    EXPECT_EQ(mobs[0]["Name"], "Silence");
    EXPECT_EQ(mobs[0]["Slots"][0]["SlotName"], "");
    EXPECT_EQ(mobs[0]["Slots"][0]["Segment"]["class"], "SourceClip");
    // The master is as long as the longest clip, A's last one.
    EXPECT_EQ(mobs[0]["Slots"][0]["Segment"]["Length"], 210000);
    EXPECT_EQ(mobs[0]["EssenceDescription"]["Length"], 210000);
    EXPECT_EQ(mobs[1]["class"], "MasterMob");
    EXPECT_EQ(mobs[1]["Name"], "Silence");
    EXPECT_EQ(mobs[1]["Slots"][0]["SlotName"], "Silence");
    const auto& master_clip = mobs[1]["Slots"][0]["Segment"];
    EXPECT_EQ(master_clip["Length"], 210000);
    // Sources are given as indexes into mobs: the master's clip points at 0, the SourceMob, and
    // the composition's clips at 1. A change in the order of the mobs changes these numbers too.
    EXPECT_EQ(master_clip["SourceID"], 0);
    EXPECT_EQ(master_clip["SourceMobSlotID"], 1);
    EXPECT_EQ(mobs[2]["class"], "CompositionMob");
    EXPECT_EQ(mobs[2]["Name"], "Raze Dudodov Output");
    EXPECT_EQ(mobs[2]["UsageCode"], "Usage_TopLevel");

    // With size 2 a clip runs one frame past each cut. A plays frames 0 to 49 (98000 samples) and
    // 95 to 200 (210000), with 46 frames of filler between them. B plays 47 to 97 (100000), with
    // 47 frames of filler before and 103 after. Each track adds up to 400000.
    const std::vector<Track> expected{
        {"Spots - 2 Frame Overlap A",
         {{"SourceClip", 98000}, {"Filler", 92000}, {"SourceClip", 210000}}},
        {"Spots - 2 Frame Overlap B",
         {{"Filler", 94000}, {"SourceClip", 100000}, {"Filler", 206000}}},
    };
    EXPECT_EQ(tracks_of(mobs[2]), expected);
    for (int i = 0; i < 2; ++i) {
        const auto& slot = mobs[2]["Slots"][i];
        EXPECT_EQ(slot["SlotID"], i + 1);
        EXPECT_EQ(slot["PhysicalTrackNumber"], i + 1);
        EXPECT_EQ(slot["EditRate"], "48000/1");
        EXPECT_EQ(slot["Segment"]["Length"], 400000);
        for (const auto& component : slot["Segment"]["Components"]) {
            if (component["class"] == "SourceClip") {
                EXPECT_EQ(component["SourceID"], 1);  // the MasterMob
                EXPECT_EQ(component["SourceMobSlotID"], 1);
                // Because each clip starts at sample 0 of the master, a master as long as the
                // longest clip is enough for all of them.
                EXPECT_EQ(component["StartTime"], 0);
            }
        }
    }
    ASSERT_EQ(aaf["essence_data"].size(), 1u);
    EXPECT_EQ(aaf["essence_data"][0]["Mob"], 0);
    // 210000 mono samples of 3 bytes each.
    EXPECT_EQ(aaf["essence_data"][0]["Size"], 630000);
    EXPECT_EQ(aaf["essence_data"][0]["AllZero"], true);

    // The whole text is compared with a stored one, so it must not vary between runs: identifiers
    // are left out, and the fixed name "Silence" keeps the dated default out of it.
    auto dump = test::run_python({READER, out.string(), "--no-ids"}).standard_output;
    EXPECT_EQ(dump, test::golden(SOURCE_DIR / "tests/aaf/golden/worked_example.txt", dump));
}

TEST(WriteAaf, WorkedExampleHasTheReferenceFilesStructure)
{
    test::TempDir dir;
    write_aaf((dir / "worked.aaf").string(), picture_24(), WORKED_EDITS, {2}, "Silence");
    const auto ours =
        lines_of(test::run_python({STRUCTURE, (dir / "worked.aaf").string()}).standard_output);
    const auto reference =
        lines_of(test::run_python(
                     {STRUCTURE,
                      (test::shared_dir() / "aaf-reference/reference_worked_example.aaf").string()})
                     .standard_output);
    ASSERT_GT(reference.size(), 1000u);

    // Every line that differs, but for the reference Dictionary's data and
    // container definitions that our files do not reference and so omit.
    const std::regex unreferenced_definition(R"(^/0002/3b04/(2605|2608)\{([0-9a-f]{32})\} )");
    std::string differences;
    for (const auto& line : reference) {
        std::smatch match;
        if (ours.count(line)) continue;
        if (std::regex_search(line, match, unreferenced_definition)) {
            // A definition counts as omitted when none of our lines starts with its path, its
            // identifier and "class". Only then is the reference's line skipped; if our file has
            // the definition, a differing line is still reported.
            const std::string prefix =
                "/0002/3b04/" + match[1].str() + "{" + match[2].str() + "} class";
            if (std::none_of(ours.begin(), ours.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; })) {
                continue;
            }
        }
        differences += "- " + line + "\n";
    }
    // Lines found only in our file get no exemption. Both sets are sorted, so the order of the
    // differences is the same on each run, as the golden text needs.
    for (const auto& line : ours) {
        if (!reference.count(line)) differences += "+ " + line + "\n";
    }
    EXPECT_EQ(
        differences,
        test::golden(SOURCE_DIR / "tests/aaf/golden/worked_example_vs_reference.txt", differences));
}

TEST(WriteAaf, SizesGiveNamedTrackPairsInAscendingOrder)
{
    struct Case {
        std::vector<int> sizes;
        std::vector<std::string> names;
    };
    // Sizes are sorted but not merged: {4, 2} puts the pair for 2 first, and {2, 2} gives two
    // pairs with equal names.
    const Case cases[] = {
        {{4, 2},
         {"Spots - 2 Frame Overlap A", "Spots - 2 Frame Overlap B", "Spots - 4 Frame Overlap A",
          "Spots - 4 Frame Overlap B"}},
        {{2, 2},
         {"Spots - 2 Frame Overlap A", "Spots - 2 Frame Overlap B", "Spots - 2 Frame Overlap A",
          "Spots - 2 Frame Overlap B"}},
        {{0}, {"Edit Points Only A", "Edit Points Only B"}},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        const auto out = dir / "sizes.aaf";
        write_aaf(out.string(), picture_24(), WORKED_EDITS, c.sizes, "Silence");
        // This must be a copy, because the JSON that read_back returns is a temporary that ends
        // with this statement.
        const auto composition = read_back(out)["mobs"][2];
        const auto tracks = tracks_of(composition);
        ASSERT_EQ(tracks.size(), c.names.size());
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            EXPECT_EQ(tracks[i].first, c.names[i]);
            EXPECT_EQ(composition["Slots"][i]["SlotID"], i + 1);
            std::int64_t total = 0;
            for (const auto& [kind, length] : tracks[i].second) total += length;
            EXPECT_EQ(total, 400000) << c.names[i];
        }
    }
    // Size 4 at the cut at 48: A's first clip runs 2 frames (4000 samples) on.
    write_aaf((dir / "four.aaf").string(), picture_24(), WORKED_EDITS, {4}, "Silence");
    EXPECT_EQ(tracks_of(read_back(dir / "four.aaf")["mobs"][2])[0].second.front(),
              (std::pair<std::string, std::int64_t>{"SourceClip", 100000}));
}

TEST(WriteAaf, NoEditsGiveOneClipAndOneGap)
{
    test::TempDir dir;
    write_aaf((dir / "plain.aaf").string(), picture_24(), {}, {2}, "Silence");
    const std::vector<Track> expected{
        {"Spots - 2 Frame Overlap A", {{"SourceClip", 400000}}},
        {"Spots - 2 Frame Overlap B", {{"Filler", 400000}}},
    };
    EXPECT_EQ(tracks_of(read_back(dir / "plain.aaf")["mobs"][2]), expected);
}

// The master runs as long as the longest clip of any track, over every size;
// a picture with no edit keeps a master as long as itself. The tracks still
// span the whole picture.
TEST(WriteAaf, TheLongestClipSetsTheMastersLength)
{
    struct Case {
        std::string what;
        std::vector<base::Edit> edits;
        std::vector<int> sizes;
        std::int64_t master;
    };
    // The middle shot lasts 150 - 48 = 102 frames and size 6 adds 3 on each side: 108 * 2000 =
    // 216000. The shot before the dissolve runs to the dissolve's end with no handle added, 124 *
    // 2000 = 248000; one more frame would give 250000.
    const std::vector<Case> cases{
        {"no edit", {}, {2}, 400000},
        {"the middle shot on B, with the larger size's handles",
         {hard_cut(48), hard_cut(150)},
         {0, 6},
         216000},
        {"the first shot, to the end of a dissolve",
         {{100, 124, "dissolve", std::nullopt}},
         {2},
         248000},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        write_aaf((dir / "master.aaf").string(), picture_24(), c.edits, c.sizes, "Silence");
        const auto aaf = read_back(dir / "master.aaf");
        const auto& mobs = aaf["mobs"];
        EXPECT_EQ(mobs[0]["Slots"][0]["Segment"]["class"], "SourceClip") << c.what;
        EXPECT_EQ(mobs[0]["Slots"][0]["Segment"]["Length"], c.master) << c.what;
        EXPECT_EQ(mobs[0]["EssenceDescription"]["Length"], c.master) << c.what;
        EXPECT_EQ(mobs[1]["Slots"][0]["Segment"]["Length"], c.master) << c.what;
        EXPECT_EQ(aaf["essence_data"][0]["Size"], 3 * c.master) << c.what;
        EXPECT_EQ(aaf["essence_data"][0]["AllZero"], true) << c.what;
        for (const auto& slot : mobs[2]["Slots"]) {
            EXPECT_EQ(slot["Segment"]["Length"], 400000) << c.what;
        }
    }
}

TEST(WriteAaf, MissingOrEmptyMediaNameGivesTheDatedDefault)
{
    test::TempDir dir;
    const std::regex dated(R"(Raze Dudodov Silence \d{6}-\d{6})");
    for (const std::optional<std::string>& name :
         {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        write_aaf((dir / "named.aaf").string(), picture_24(10), {}, {0}, name);
        const auto mobs = read_back(dir / "named.aaf")["mobs"];
        EXPECT_TRUE(std::regex_match(mobs[0]["Name"].get<std::string>(), dated)) << mobs[0]["Name"];
        // Both mobs must share one generated name; two names made separately could carry different
        // dates.
        EXPECT_EQ(mobs[1]["Name"], mobs[0]["Name"]);
    }
}

TEST(WriteAaf, FailuresLeaveNoTemporaryFile)
{
    // Both folders last for the whole test, so whatever any of the failing calls leaves behind is
    // still there for the two checks at the end.
    TemporaryFolder temporary;
    test::TempDir dir;

    try {
        write_aaf((dir / "none.aaf").string(), picture_24(), WORKED_EDITS, {});
        FAIL() << "an empty selection was accepted";
    } catch (const InvalidValueError& error) {
        EXPECT_STREQ(error.what(), "At least one overlap selection is required.");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "none.aaf"));

    // Readers refuse, or fail on, a zero-length master and empty tracks.
    EXPECT_THROW(write_aaf((dir / "empty.aaf").string(), picture_24(0), {}, {2}),
                 InvalidValueError);
    auto unknown_rate = picture_24();
    // Only the label changes and fps_rational stays 24/1, so it is the label that must cause the
    // error.
    unknown_rate.fps_string = "47";
    EXPECT_THROW(write_aaf((dir / "rate.aaf").string(), unknown_rate, WORKED_EDITS, {2}),
                 LookupError);
    auto bad_start = picture_24();
    // The last argument of the call matters here: it asks for the timecode track, whose Start is
    // worked out from start_tc.
    bad_start.start_tc = "1:00:00";
    EXPECT_THROW(write_aaf((dir / "tc.aaf").string(), bad_start, WORKED_EDITS, {2}, "S", true),
                 InvalidValueError);
    // An output folder that does not exist, and a folder in place of the file.
    EXPECT_THROW(write_aaf((dir / "missing" / "x.aaf").string(), picture_24(), WORKED_EDITS, {2}),
                 IoError);
    EXPECT_THROW(write_aaf(dir.path().string(), picture_24(), WORKED_EDITS, {2}), IoError);
    EXPECT_TRUE(temporary.waves().empty());
    // Nor an incomplete AAF file.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(WriteAaf, MissingTemporaryFolderIsNamed)
{
    test::TempDir dir;
    const auto missing = dir / "no such folder";
    {
        // Outside Windows this object is needed for its destructor: it saves the earlier TMPDIR
        // before the next line replaces it, and restores it at the end of the block, even if an
        // exception gets out.
        TemporaryFolder temporary;
        set_environment("TMPDIR", missing.string());
        try {
            write_aaf((dir / "out.aaf").string(), picture_24(), WORKED_EDITS, {2});
            ADD_FAILURE() << "no error without a temporary folder";
        } catch (const IoError& error) {
            EXPECT_EQ(std::string(error.what()), "The temporary folder " + missing.string() +
                                                     " does not exist. Create it, or set TMPDIR "
                                                     "to an existing folder.");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out.aaf"));
}

// The composition's primary timecode: the start as a frame count at the
// label's nominal rate (drop-frame counted with the flag), over the picture's
// frames at its exact rate; the guide tracks stay as they are.
TEST(WriteAaf, TimecodeTrackStartsAtThePicturesTimecode)
{
    struct Case {
        std::string label;
        bool drop_frame;
        std::string start_tc;
        std::int64_t start;
        int fps;
        std::string edit_rate;
    };
    // Without drop-frame the start is seconds times fps: 3600 * 24 = 86400. Drop-frame skips 2
    // numbers a minute at 30 and 4 at 60, except in every tenth minute, so one hour at 30 is
    // 108000 - 54 * 2 = 107892. At 60, 00:59:59;28 is 3599 * 60 + 28 = 215968, less 54 * 4, which
    // gives 215752. The two 29.97 rows share a start_tc, so the flag decides and not the
    // semicolon.
    const Case cases[] = {
        {"23.976", false, "01:00:00:00", 86400, 24, "24000/1001"},
        {"25", false, "10:00:00:00", 900000, 25, "25/1"},
        {"29.97 NDF", true, "01:00:00;00", 107892, 30, "30000/1001"},
        {"29.97 NDF", false, "01:00:00;00", 108000, 30, "30000/1001"},
        {"59.94 NDF", true, "00:59:59;28", 215752, 60, "60000/1001"},
        {"50", false, "00:00:00:00", 0, 50, "50/1"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label + " " + c.start_tc);
        auto meta = picture_24();
        // fps_rational stays at 24/1 in each case, so the expected edit rates have to come from
        // the label.
        meta.fps_string = c.label;
        meta.drop_frame = c.drop_frame;
        meta.start_tc = c.start_tc;
        const auto out = dir / "timecode.aaf";
        write_aaf(out.string(), meta, {}, {2}, "Silence", true);
        const auto slots = read_back(out)["mobs"][2]["Slots"];
        ASSERT_EQ(slots.size(), 3u);
        const auto& slot = slots[2];
        EXPECT_EQ(slot["SlotName"], "Timecode");
        EXPECT_EQ(slot["SlotID"], 3);
        EXPECT_EQ(slot["PhysicalTrackNumber"], 1);
        EXPECT_EQ(slot["EditRate"], c.edit_rate);
        const auto& timecode = slot["Segment"];
        EXPECT_EQ(timecode["class"], "Timecode");
        EXPECT_EQ(timecode["DataDefinition"], "DataDef_Timecode");
        // Counted in frames, unlike the guide tracks, whose lengths are in samples.
        EXPECT_EQ(timecode["Length"], 200);
        EXPECT_EQ(timecode["Start"], c.start);
        EXPECT_EQ(timecode["FPS"], c.fps);
        EXPECT_EQ(timecode["Drop"], c.drop_frame);
    }

    // The option adds that slot and changes no other.
    write_aaf((dir / "on.aaf").string(), picture_24(), WORKED_EDITS, {2}, "Silence", true);
    write_aaf((dir / "off.aaf").string(), picture_24(), WORKED_EDITS, {2}, "Silence");
    auto with = read_back(dir / "on.aaf")["mobs"][2]["Slots"];
    // Index 2 is the timecode slot, after A and B. The rest can be compared whole because sources
    // appear as indexes, which do not differ between the two files.
    with.erase(2);
    EXPECT_EQ(with, read_back(dir / "off.aaf")["mobs"][2]["Slots"]);
}

}  // namespace
}  // namespace raze::aaf
