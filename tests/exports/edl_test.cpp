// The EDL read back by tests/exports/edl_reader.py, an importer written from
// the CMX 3600 description: every event's record in and out, its transition,
// and source timecodes equal to record timecodes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include "errors/errors.h"
#include "exports/edl.h"
#include "exports/midi_markers.h"
#include "test_support.h"

namespace raze::exports {
namespace {

const std::filesystem::path SOURCE_DIR = RAZE_SOURCE_DIR;
const std::string READER = (SOURCE_DIR / "tests/exports/edl_reader.py").string();

// A hard cut has equal start and end, the frame being the first of the new shot.
base::Edit hard(std::int64_t frame)
{
    return {frame, frame, "hard", std::nullopt};
}

// The end is exclusive: 72 to 96 is read back as a dissolve of 24 frames.
base::Edit dissolve(std::int64_t start, std::int64_t end)
{
    return {start, end, "dissolve", std::nullopt};
}

base::VideoMeta picture(const std::string& fps, bool drop, const std::string& start_tc,
                        std::int64_t frames)
{
    base::VideoMeta meta;
    meta.path = "/footage/Reel\t1.mov";  // a control character, shown as a space
    meta.fps_string = fps;
    meta.drop_frame = drop;
    meta.start_tc = start_tc;
    meta.duration_frames = frames;
    return meta;
}

// edl is null unless accepted is true, so check accepted first.
struct ReadBack {
    bool accepted = false;
    nlohmann::json edl;
};

// Writes the text in binary mode, so line ends reach the reader unchanged. Any failure of the
// script counts as a refusal, which is why ReaderRefusesBrokenLists first makes sure that the good
// list is accepted.
ReadBack read_back(const std::string& text, int nominal_fps)
{
    test::TempDir dir;
    const auto path = dir / "list.edl";
    std::ofstream(path, std::ios::binary) << text;
    const auto result =
        test::run_python({READER, path.string(), "--fps", std::to_string(nominal_fps)});
    if (!result.succeeded()) {
        return {};
    }
    return {true, nlohmann::json::parse(result.standard_output)};
}

// "C rec_in rec_out" or "D 024 rec_in rec_out" for each line of each event.
std::vector<std::vector<std::string>> event_lines(const nlohmann::json& edl)
{
    // The fields that are the same in every list are checked here while the lines are built, so
    // the cases only have to spell out transitions and record times.
    std::vector<std::vector<std::string>> events;
    for (const auto& event : edl["events"]) {
        std::vector<std::string> lines;
        for (const auto& line : event["lines"]) {
            EXPECT_EQ(line["reel"], "AX");
            EXPECT_EQ(line["channel"], "V");
            EXPECT_EQ(line["src_in"], line["rec_in"]) << "the source is the picture itself";
            EXPECT_EQ(line["src_out"], line["rec_out"]);
            const std::string transition = line["transition"];
            const int duration = line["duration"];
            // The duration is a number in the JSON and loses its leading zeros: "024" in the list
            // becomes "D 24" here. A cut shows no duration.
            lines.push_back(transition + (transition == "C" ? "" : " " + std::to_string(duration)) +
                            " " + std::string(line["rec_in"]) + " " + std::string(line["rec_out"]));
        }
        std::vector<std::string> comments{"* FROM CLIP NAME: Reel 1.mov"};
        // A dissolve event has two lines, a cut of no length for the outgoing clip and the
        // dissolve itself, so it must name the incoming clip too. Both names are the same picture.
        if (lines.size() == 2) {
            comments.push_back("* TO CLIP NAME: Reel 1.mov");
        }
        EXPECT_EQ(event["comments"], comments);
        events.push_back(lines);
    }
    return events;
}

TEST(Edl, ReadsBackAsOneEventPerShot)
{
    struct Case {
        const char* what;
        base::VideoMeta meta;
        // Frame numbers in one timecode second, 30 for 29.97 DF. From 00:00:59;00, frame 29 is
        // 00:00:59;29 and frame 30 is 00:01:00;02, because ;00 and ;01 are skipped.
        int nominal_fps;
        // Frames count from the start of the picture, not from timecode zero.
        std::vector<base::Edit> edits;
        // A dissolve event runs on to the next edit, and the dissolve itself can't outlast it: one
        // from 1 to 31 met by a cut at 3 reads back as "D 2".
        std::vector<std::vector<std::string>> events;
    };
    // In the first case, at 24 fps, the edits at 0 and 130 fall on the picture's two ends and add
    // nothing, so five edits give four events. Frame 48 is 2 seconds in, 01:00:02:00. The dissolve
    // starts at 72, 3 seconds in, and its event lasts until the cut at 110, which is 4 × 24 + 14,
    // so 01:00:04:14. The last event ends with the picture at 130, which is 5 × 24 + 10, so
    // 01:00:05:10.
    const Case cases[] = {
        {"non-drop; a cut on the first frame and one at the end make no event",
         picture("24", false, "01:00:00:00", 130),
         24,
         {hard(0), hard(48), dissolve(72, 96), hard(110), hard(130)},
         {{"C 01:00:00:00 01:00:02:00"},
          {"C 01:00:02:00 01:00:03:00"},
          {"C 01:00:03:00 01:00:03:00", "D 24 01:00:03:00 01:00:04:14"},
          {"C 01:00:04:14 01:00:05:10"}}},
        {"drop-frame across minute 1, where frames 00 and 01 are skipped",
         picture("29.97 DF", true, "00:00:59;00", 100),
         30,
         {hard(29), hard(30), dissolve(40, 70)},
         {{"C 00:00:59;00 00:00:59;29"},
          {"C 00:00:59;29 00:01:00;02"},
          {"C 00:01:00;02 00:01:00;12"},
          {"C 00:01:00;12 00:01:00;12", "D 30 00:01:00;12 00:01:02;12"}}},
        {"drop-frame across minute 10, where none is skipped; a dissolve cut short by the next cut",
         picture("29.97 DF", true, "00:09:59;28", 40),
         30,
         {dissolve(1, 31), hard(3)},
         {{"C 00:09:59;28 00:09:59;29"},
          {"C 00:09:59;29 00:09:59;29", "D 2 00:09:59;29 00:10:00;01"},
          {"C 00:10:00;01 00:10:01;08"}}},
        {"a dissolve that opens the picture",
         picture("25", false, "10:00:00:00", 60),
         25,
         {dissolve(0, 25)},
         {{"C 10:00:00:00 10:00:00:00", "D 25 10:00:00:00 10:00:02:10"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadBack back = read_back(edl_text(c.meta, c.edits), c.nominal_fps);
        // A refused list has no JSON to look into, so the test stops here and leaves out the cases
        // that follow.
        ASSERT_TRUE(back.accepted) << edl_text(c.meta, c.edits);
        // The title is the file name without folder and extension, its tab turned into a space.
        EXPECT_EQ(back.edl["title"], "Reel 1");
        EXPECT_EQ(back.edl["fcm"], c.meta.drop_frame ? "DROP FRAME" : "NON-DROP FRAME");
        EXPECT_EQ(event_lines(back.edl), c.events);
    }
}

// The reader is a real check: lists broken the ways an importer would refuse
// are refused.
TEST(Edl, ReaderRefusesBrokenLists)
{
    const std::string good =
        edl_text(picture("24", false, "01:00:00:00", 130), {hard(48), dissolve(72, 96)});
    ASSERT_TRUE(read_back(good, 24).accepted);
    // The first change moves source out and record out by the same frame, so the two lengths still
    // agree and only the join with the next event, at 01:00:02:00, is wrong.
    const std::pair<std::string, std::string> breaks[] = {
        {"01:00:02:00 01:00:00:00 01:00:02:00\n",
         "01:00:02:01 01:00:00:00 01:00:02:01\n"},   // a gap
        {"D    024", "D    099"},                    // a dissolve longer than its event
        {"FCM: NON-DROP FRAME", "FCM: DROP FRAME"},  // ":" timecodes in a drop-frame list
    };
    for (const auto& [from, to] : breaks) {
        // Each break starts from a new copy, so a refusal is due to that one change.
        std::string broken = good;
        const auto at = broken.find(from);
        // If the writer's layout changes and the text is no longer there, the test says so here;
        // replace would throw on npos.
        ASSERT_NE(at, std::string::npos) << from;
        broken.replace(at, from.size(), to);
        EXPECT_FALSE(read_back(broken, 24).accepted) << broken;
    }
}

TEST(Exports, WriteFilesOrSayWhyNot)
{
    test::TempDir dir;
    const auto meta = picture("24", false, "01:00:00:00", 130);
    const std::vector<base::Edit> edits{hard(48)};
    write_edl((dir / "a.edl").string(), meta, edits);
    write_midi_markers((dir / "a_markers.mid").string(), meta, edits);
    const auto content = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The files must hold exactly the bytes that the in-memory functions return, hence the binary
    // reads.
    EXPECT_EQ(content(dir / "a.edl"), edl_text(meta, edits));
    EXPECT_EQ(content(dir / "a_markers.mid"), midi_markers_bytes(meta, edits));

    const std::string missing = (dir / "no such folder" / "a.edl").string();
    // The message must name the path that failed. An exception of another type isn't caught here
    // and fails the test.
    try {
        write_edl(missing, meta, edits);
        FAIL() << "wrote into a folder that does not exist";
    } catch (const IoError& error) {
        EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace raze::exports
