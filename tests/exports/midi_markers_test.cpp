// The marker file read back by tests/exports/smf_reader.py, written from the
// SMF description: every marker's text and its time against the exact time of
// its edit's first frame, and the SMPTE offset, at every frame rate.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

#include "errors/errors.h"
#include "exports/midi_markers.h"
#include "test_support.h"

namespace raze::exports {
namespace {

const std::filesystem::path SOURCE_DIR = RAZE_SOURCE_DIR;
const std::string READER = (SOURCE_DIR / "tests/exports/smf_reader.py").string();

base::VideoMeta picture(const std::string& fps, bool drop, const std::string& start_tc,
                        std::int64_t frames)
{
    base::VideoMeta meta;
    meta.path = "/footage/R3_picture.mxf";
    meta.fps_string = fps;
    meta.drop_frame = drop;
    meta.start_tc = start_tc;
    meta.duration_frames = frames;
    return meta;
}

nlohmann::json read_back(const std::string& bytes)
{
    test::TempDir dir;
    const auto path = dir / "markers.mid";
    std::ofstream(path, std::ios::binary) << bytes;
    const auto result = test::run_python({READER, path.string()});
    EXPECT_TRUE(result.succeeded()) << "smf_reader.py refused the file";
    return result.succeeded() ? nlohmann::json::parse(result.standard_output) : nlohmann::json{};
}

// Edits at frames chosen where 1001-based rates put a frame furthest from a
// whole sample, up to half an hour in; the last starts on the picture's end.
const std::vector<base::Edit> EDITS{
    {1, 1, "hard", std::nullopt},           {1001, 1001, "hard", std::nullopt},
    {1500, 1524, "dissolve", std::nullopt}, {17982, 17982, "hard", std::nullopt},
    {53947, 53947, "hard", std::nullopt},   {54000, 54000, "hard", std::nullopt},
};
const std::vector<std::int64_t> MARKED_FRAMES{1, 1001, 1500, 17982, 53947};
const std::vector<std::string> MARKER_TEXTS{"Cut 1", "Cut 2", "Dissolve 3 (24 fr)", "Cut 4",
                                            "Cut 5"};

TEST(MidiMarkers, EveryMarkerWithinHalfASampleOfItsEdit)
{
    struct Case {
        const char* fps;
        bool drop;
        std::int64_t rate_num, rate_den;  // the exact frame rate
        const char* start_tc;
        std::vector<int> smpte_offset;  // type and hours, minutes, seconds, frames, hundredths
    };
    const Case cases[] = {
        {"15", false, 15, 1, "00:00:10:07", {0x60 | 0, 0, 10, 14, 0}},  // as 30, frames doubled
        {"23.976", false, 24000, 1001, "01:00:00:00", {0x00 | 1, 0, 0, 0, 0}},
        {"24", false, 24, 1, "10:00:00:00", {0x00 | 10, 0, 0, 0, 0}},
        {"25", false, 25, 1, "23:59:59:24", {0x20 | 23, 59, 59, 24, 0}},
        {"29.97 NDF", false, 30000, 1001, "01:00:00:00", {0x60 | 1, 0, 0, 0, 0}},
        {"29.97 DF", true, 30000, 1001, "00:01:00;02", {0x40 | 0, 1, 0, 2, 0}},
        {"30", false, 30, 1, "00:00:00:00", {0x60 | 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        const nlohmann::json file =
            read_back(midi_markers_bytes(picture(c.fps, c.drop, c.start_tc, 54000), EDITS));
        ASSERT_FALSE(file.is_null());
        EXPECT_EQ(file["format"], 1);
        ASSERT_EQ(file["tracks"].size(), 1u);
        const auto& track = file["tracks"][0];
        EXPECT_EQ(track["name"], "R3_picture");
        EXPECT_EQ(track["smpte_offset"], c.smpte_offset);
        ASSERT_EQ(track["markers"].size(), MARKED_FRAMES.size());
        for (std::size_t i = 0; i < MARKED_FRAMES.size(); ++i) {
            const auto& marker = track["markers"][i];
            EXPECT_EQ(marker["text"], MARKER_TEXTS[i]);
            // Marker at n/d samples, edit at f * 48000 * rate_den / rate_num
            // samples: |n/d - edit| <= 1/2, cross-multiplied to stay exact.
            const std::int64_t n = marker["samples"][0];
            const std::int64_t d = marker["samples"][1];
            const std::int64_t gap =
                std::llabs(n * c.rate_num - MARKED_FRAMES[i] * 48000 * c.rate_den * d);
            EXPECT_LE(2 * gap, d * c.rate_num)
                << marker["text"] << " is more than half a sample off";
        }
    }
}

TEST(MidiMarkers, RefusesAGapNoDeltaTimeHolds)
{
    // At one tick a sample, a delta time reaches 93 minutes: 84,000 frames at 15 fps.
    const auto meta = picture("15", false, "00:00:00:00", 100000);
    EXPECT_NO_THROW(midi_markers_bytes(meta, {{83000, 83000, "hard", std::nullopt}}));
    EXPECT_THROW(midi_markers_bytes(meta, {{84000, 84000, "hard", std::nullopt}}),
                 InvalidValueError);
}

}  // namespace
}  // namespace raze::exports
