// Two versions of a cut made with ffmpeg from one reel of generated shots, so
// that the truth is known frame by frame: every frame of OLD and NEW is a
// frame of the reel, and a NEW frame came from the OLD frame showing the same
// reel frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "exports/picture_changes.h"
#include "pipeline/compare_runner.h"
#include "test_support.h"

namespace raze::pipeline {
namespace {

namespace fs = std::filesystem;
using compare::OldRange;
using compare::Segment;

constexpr int RATE = 25;

// The reel's shots: distinct, moving pictures, each `frames` long. The fourth
// holds one frame for nine more, a still inside a moving shot.
struct Shot {
    std::string source;
    int frames;
};
const std::vector<Shot> SHOTS{
    {"testsrc2", 34},
    {"testsrc,negate,rotate=a=-0.07*n", 30},
    {"testsrc2,negate,rotate=a=1+0.05*n", 36},
    {"life=seed=1:mold=10:ratio=0.2:life_color=#00ff00:death_color=#c83232", 30},
    {"mandelbrot=end_scale=0.005:end_pts=20,rotate=a=0.06*n", 32},
    {"smptebars,scroll=h=0.013", 30},
    {"smptehdbars,rotate=a=0.05*n", 34},
    {"testsrc2,hflip,negate,scroll=v=0.02", 30},
};
constexpr int HOLD_SHOT = 3;
constexpr int HOLD_AT = 12;  // the held frame within its shot
constexpr int HOLD_EXTRA = 9;

// A piece of a version: reel frames [from, from + length).
struct Piece {
    int from = 0;
    int length = 0;
};
using Cut = std::vector<Piece>;

class CompareFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = std::make_unique<test::TempDir>();
        std::vector<std::string> args;
        std::string filters;
        for (std::size_t i = 0; i < SHOTS.size(); ++i) {
            const auto& shot = SHOTS[i];
            const std::size_t options = shot.source.find(',');
            std::string source = shot.source.substr(0, options);
            source += (source.find('=') == std::string::npos ? "=" : ":");
            source += "s=320x180:r=" + std::to_string(RATE);
            args.insert(args.end(), {"-f", "lavfi", "-i", source});
            filters += "[" + std::to_string(i) + "]";
            if (options != std::string::npos) filters += shot.source.substr(options + 1) + ",";
            const int frames =
                static_cast<int>(i) == HOLD_SHOT ? shot.frames - HOLD_EXTRA : shot.frames;
            filters += "trim=end_frame=" + std::to_string(frames);
            if (static_cast<int>(i) == HOLD_SHOT) {
                filters += ",loop=loop=" + std::to_string(HOLD_EXTRA) +
                           ":size=1:start=" + std::to_string(HOLD_AT);
            }
            filters += ",setpts=N/" + std::to_string(RATE) + "/TB,format=yuv420p[s" +
                       std::to_string(i) + "];";
        }
        for (std::size_t i = 0; i < SHOTS.size(); ++i) filters += "[s" + std::to_string(i) + "]";
        // Numbered again after the concatenation: the rotated sources leave
        // their last frame without a duration, and the muxer would drop the
        // frame after it as one of the same time, shifting every later shot.
        filters += "concat=n=" + std::to_string(SHOTS.size()) + ":v=1:a=0,setpts=N/" +
                   std::to_string(RATE) + "/TB";
        args.insert(args.end(), {"-filter_complex", filters, "-c:v", "libx264", "-qp", "0",
                                 "-preset", "ultrafast", reel().string()});
        test::run_ffmpeg(args);
    }
    static void TearDownTestSuite() { folder_.reset(); }

    static fs::path reel() { return folder_->path() / "reel.mkv"; }
    static fs::path file(const std::string& name) { return folder_->path() / name; }

    static int shot_start(int shot)
    {
        int start = 0;
        for (int i = 0; i < shot; ++i) start += SHOTS[static_cast<std::size_t>(i)].frames;
        return start;
    }
    static Piece whole(int shot)
    {
        return {shot_start(shot), SHOTS[static_cast<std::size_t>(shot)].frames};
    }
    // Shot `shot` less `head` frames at its start and `tail` at its end.
    static Piece trimmed(int shot, int head, int tail)
    {
        return {shot_start(shot) + head,
                SHOTS[static_cast<std::size_t>(shot)].frames - head - tail};
    }

    // Writes the version `cut` of the reel at `out`; `finish` are filters
    // after the cut, `codec` the encoder's arguments.
    static void make_version(const fs::path& out, const Cut& cut, const std::string& finish = "",
                             const std::vector<std::string>& codec = {
                                 "-c:v", "libx264", "-crf", "18", "-timecode", "01:00:00:00"})
    {
        std::string filters = "[0:v]split=" + std::to_string(cut.size());
        for (std::size_t i = 0; i < cut.size(); ++i) filters += "[in" + std::to_string(i) + "]";
        filters += ";";
        for (std::size_t i = 0; i < cut.size(); ++i) {
            const Piece& piece = cut[i];
            filters += "[in" + std::to_string(i) +
                       "]trim=start_frame=" + std::to_string(piece.from) +
                       ":end_frame=" + std::to_string(piece.from + piece.length);
            filters += ",setpts=N/" + std::to_string(RATE) + "/TB[p" + std::to_string(i) + "];";
        }
        for (std::size_t i = 0; i < cut.size(); ++i) filters += "[p" + std::to_string(i) + "]";
        filters += "concat=n=" + std::to_string(cut.size()) + ":v=1:a=0";
        if (!finish.empty()) filters += "," + finish;
        std::vector<std::string> args{"-i", reel().string(), "-filter_complex", filters};
        args.insert(args.end(), codec.begin(), codec.end());
        args.push_back(out.string());
        test::run_ffmpeg(args);
    }

    static std::vector<int> reel_frames(const Cut& cut)
    {
        std::vector<int> frames;
        for (const Piece& piece : cut) {
            for (int i = 0; i < piece.length; ++i) frames.push_back(piece.from + i);
        }
        return frames;
    }

    // The segments and dropped material that the two cuts imply.
    static compare::Alignment truth(const Cut& old_cut, const Cut& new_cut)
    {
        const std::vector<int> old_frames = reel_frames(old_cut);
        const std::vector<int> new_frames = reel_frames(new_cut);
        std::map<int, std::int64_t> in_old;
        for (std::size_t o = 0; o < old_frames.size(); ++o) {
            in_old.emplace(old_frames[o], static_cast<std::int64_t>(o));
        }
        compare::Alignment alignment;
        std::vector<bool> used(old_frames.size(), false);
        for (std::size_t n = 0; n < new_frames.size(); ++n) {
            const auto found = in_old.find(new_frames[n]);
            std::optional<std::int64_t> old;
            if (found != in_old.end()) {
                old = found->second;
                used[static_cast<std::size_t>(*old)] = true;
            }
            auto& segments = alignment.segments;
            const auto at = static_cast<std::int64_t>(n);
            if (!segments.empty() && segments.back().old_start.has_value() == old.has_value() &&
                (!old || *segments.back().old_start + segments.back().length() == *old)) {
                segments.back().new_end = at + 1;
            } else {
                segments.push_back({at, at + 1, old});
            }
        }
        for (std::size_t o = 0; o < used.size(); ++o) {
            if (used[o]) continue;
            if (!alignment.dropped.empty() &&
                alignment.dropped.back().old_end == static_cast<std::int64_t>(o)) {
                ++alignment.dropped.back().old_end;
            } else {
                alignment.dropped.push_back(
                    {static_cast<std::int64_t>(o), static_cast<std::int64_t>(o) + 1});
            }
        }
        return alignment;
    }

    static std::unique_ptr<test::TempDir> folder_;
};

std::unique_ptr<test::TempDir> CompareFixture::folder_;

CompareConfig versions(const fs::path& old_path, const fs::path& new_path)
{
    CompareConfig config;
    config.old_path = old_path.string();
    config.new_path = new_path.string();
    return config;
}

std::string describe(const compare::Alignment& alignment)
{
    std::ostringstream text;
    for (const Segment& s : alignment.segments) {
        text << "[" << s.new_start << "," << s.new_end << ")<-"
             << (s.old_start ? std::to_string(*s.old_start) : "new") << " ";
    }
    text << "| dropped";
    for (const OldRange& r : alignment.dropped)
        text << " [" << r.old_start << "," << r.old_end << ")";
    return text.str();
}

void expect_truth(const CompareResults& results, const compare::Alignment& expected,
                  const std::string& name)
{
    EXPECT_EQ(results.alignment.segments, expected.segments)
        << name << "\n  found " << describe(results.alignment) << "\n  truth "
        << describe(expected);
    EXPECT_EQ(results.alignment.dropped, expected.dropped) << name;
}

TEST_F(CompareFixture, EditsOfOneReelAreFoundToTheFrame)
{
    const Cut old_cut{whole(0), whole(1), whole(2), whole(3), trimmed(4, 6, 6), whole(5)};
    make_version(file("old.mov"), old_cut);
    struct Case {
        std::string name;
        Cut cut;
        std::vector<std::string> words;  // what the change list says, segment by segment
    };
    // The words rest on the cuts that the fingerprints show in each picture,
    // which may land a frame off in fast motion: the table names the words
    // that do not depend on that.
    const std::vector<Case> cases{
        {"moved shot",
         {whole(0), whole(2), whole(1), whole(3), trimmed(4, 6, 6), whole(5)},
         {"unchanged", "moved"}},
        {"head and tail trims",
         {whole(0), trimmed(1, 7, 0), trimmed(2, 0, 5), whole(3), trimmed(4, 6, 6), whole(5)},
         {"unchanged"}},
        {"dropped shot", {whole(0), whole(1), whole(3), trimmed(4, 6, 6), whole(5)}, {"unchanged"}},
        {"inserted shot",
         {whole(0), whole(1), whole(6), whole(2), whole(3), trimmed(4, 6, 6), whole(5)},
         {"new"}},
        // The held frame lies at 12 to 21 of shot 3: NEW's shot starts in the
        // hold, and a second piece ends in it. Moving that second piece keeps
        // most frames in OLD's order, so it is the one moved.
        {"held frame",
         {whole(0), whole(1), whole(2), trimmed(3, 15, 0), trimmed(4, 6, 6), trimmed(3, 0, 12),
          whole(5)},
         {"head trimmed by 15 frames", "moved, tail trimmed by 12 frames"}},
        {"extended shot",
         {whole(0), whole(1), whole(2), whole(3), trimmed(4, 2, 0), whole(5)},
         {"unchanged", "new, extends the segment after", "new, extends the segment before"}},
    };
    for (const Case& c : cases) {
        const fs::path new_path = file("new.mov");
        make_version(new_path, c.cut);
        const CompareResults results = run_compare(versions(file("old.mov"), new_path));
        expect_truth(results, truth(old_cut, c.cut), c.name);
        std::vector<std::string> words;
        for (const auto& change : results.changes) words.push_back(exports::change_words(change));
        for (const std::string& expected : c.words) {
            EXPECT_NE(std::find(words.begin(), words.end(), expected), words.end())
                << c.name << ": no segment is " << expected << "; found "
                << ::testing::PrintToString(words);
        }
    }
}

// Another codec, picture size, bit depth and start timecode, with a burnt-in
// timecode window and a watermark: the same cut is found unchanged, and a
// trimmed one to the frame; the EDL and the AAF carry it.
TEST_F(CompareFixture, ReencodedVersionWithBurntInWindow)
{
    const Cut old_cut{whole(0), whole(1), whole(2), whole(3)};
    const Cut new_cut{whole(0), trimmed(2, 3, 0), whole(1), whole(3)};
    make_version(file("old.mp4"), old_cut);
    const std::string window =
        "scale=480:270,drawtext=fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf:"
        "timecode='10\\:00\\:00\\:00':rate=25:fontsize=22:fontcolor=white:box=1:"
        "boxcolor=black:x=(w-tw)/2:y=h-th-8,drawbox=x=12:y=12:w=60:h=24:color=white@0.6:t=fill";
    make_version(file("new.mov"), new_cut, window,
                 {"-c:v", "prores_ks", "-profile:v", "2", "-pix_fmt", "yuv422p10le", "-timecode",
                  "10:00:00:00"});

    CompareConfig config = versions(file("old.mp4"), file("new.mov"));
    config.edl_path = file("changes.edl").string();
    config.aaf_path = file("changes.aaf").string();
    const CompareResults results = run_compare(config);
    const compare::Alignment expected = truth(old_cut, new_cut);
    expect_truth(results, expected, "re-encoded");
    ASSERT_EQ(expected.segments.size(), 4U);
    EXPECT_EQ(results.files_written,
              (std::vector<std::string>{*config.edl_path, *config.aaf_path}));

    // The EDL as an importer reads it: one event per re-used segment, source
    // from OLD (01:00:00:00), record from NEW (10:00:00:00).
    const auto edl =
        test::run_python({std::string(RAZE_SOURCE_DIR) + "/tests/exports/edl_reader.py",
                          *config.edl_path, "--fps", "25", "--gaps"});
    ASSERT_TRUE(edl.succeeded()) << edl.standard_output;
    const auto events = nlohmann::json::parse(edl.standard_output)["events"];
    ASSERT_EQ(events.size(), 4U);
    const auto& second = events[1]["lines"][0];
    EXPECT_EQ(second["src_in"], "01:00:02:17");   // OLD frame 67
    EXPECT_EQ(second["src_out"], "01:00:04:00");  // OLD frame 100
    EXPECT_EQ(second["rec_in"], "10:00:01:09");   // NEW frame 34
    EXPECT_EQ(second["rec_out"], "10:00:02:17");  // NEW frame 67

    // The AAF read back: one track, "Picture Changes", its clips named after
    // where they came from.
    const auto aaf = test::run_python(
        {std::string(RAZE_SOURCE_DIR) + "/tests/aaf/aaf_reader.py", *config.aaf_path, "--json"});
    ASSERT_TRUE(aaf.succeeded());
    const auto json = nlohmann::json::parse(aaf.standard_output);
    std::vector<std::string> names;
    std::vector<std::int64_t> lengths;
    for (const auto& mob : json["mobs"]) {
        if (mob["class"] != "CompositionMob") continue;
        ASSERT_EQ(mob["Slots"].size(), 1U);
        EXPECT_EQ(mob["Slots"][0]["SlotName"], CHANGES_TRACK_NAME);
        for (const auto& clip : mob["Slots"][0]["Segment"]["Components"]) {
            names.push_back(json["mobs"][clip["SourceID"].get<std::size_t>()]["Name"]);
            lengths.push_back(clip["Length"]);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"from 01:00:00:00", "from 01:00:02:17",
                                               "from 01:00:01:09", "from 01:00:04:00"}));
    EXPECT_EQ(lengths, (std::vector<std::int64_t>{34 * 1920, 33 * 1920, 30 * 1920, 30 * 1920}));
}

// Shots of fine moving texture, whose cell means barely change: a jump
// inside one and a trimmed tail keep their segments whole and their counts
// exact, with OLD's cuts found between the textures.
TEST(CompareTextures, JumpsAndTrimsInFineTextureAreExact)
{
    const test::TempDir folder;
    const std::vector<std::string> sources{"cellauto=rule=30:seed=1",
                                           "life=seed=2:mold=10:ratio=0.2",
                                           "cellauto=rule=110:seed=3", "testsrc2"};
    std::vector<std::string> args;
    std::string filters;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string& source = sources[i];
        args.insert(args.end(), {"-f", "lavfi", "-i",
                                 source + (source.find('=') == std::string::npos ? "=" : ":") +
                                     "s=160x90:r=24"});
        filters += "[" + std::to_string(i) + "]trim=end_frame=60,scroll=h=0.00" +
                   std::to_string(4 + 2 * i) + ":v=0.00" + std::to_string(2 * (i % 2)) +
                   ",hue=h=" + std::to_string(47 * i + 20) +
                   ":s=0.8,scale=320:180,setsar=1,setpts=N/24/TB,format=yuv420p[s" +
                   std::to_string(i) + "];";
    }
    filters += "[s0][s1][s2][s3]concat=n=4:v=1:a=0,setpts=N/24/TB";
    const fs::path reel = folder.path() / "textures.mkv";
    args.insert(args.end(), {"-filter_complex", filters, "-c:v", "libx264", "-qp", "0", "-preset",
                             "ultrafast", reel.string()});
    test::run_ffmpeg(args);
    // NEW: frames [60, 80) and [92, 120) of the second shot, and the third
    // without its last 10 frames, coded more coarsely than OLD.
    const auto version = [&](const fs::path& out, const std::string& select, const char* crf) {
        test::run_ffmpeg({"-i", reel.string(), "-vf", "select='" + select + "',setpts=N/24/TB",
                          "-c:v", "libx264", "-crf", crf, out.string()});
    };
    const fs::path old_path = folder.path() / "old.mp4";
    const fs::path new_path = folder.path() / "new.mp4";
    version(old_path, "1", "20");
    version(new_path, "not(between(n,80,91)+between(n,170,179))", "30");

    const CompareResults results = run_compare(versions(old_path, new_path));
    EXPECT_EQ(results.alignment.segments,
              (std::vector<Segment>{{0, 80, 0}, {80, 158, 92}, {158, 218, 180}}))
        << describe(results.alignment);
    EXPECT_EQ(results.alignment.dropped, (std::vector<OldRange>{{80, 92}, {170, 180}}));
    std::vector<std::string> words;
    for (const auto& change : results.changes) words.push_back(exports::change_words(change));
    EXPECT_EQ(words, (std::vector<std::string>{
                         "tail trimmed by 40 frames",
                         "head trimmed by 32 frames, tail trimmed by 10 frames", "unchanged"}));
}

// Random re-cuts of the reel (fixed seed): pieces of random shots with random
// trims, in random order, some of them never in OLD; every segment is
// recovered exactly.
TEST_F(CompareFixture, RandomRecutsAreRecoveredExactly)
{
    std::mt19937 random(20261217);
    const auto between = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // OLD: each shot once, trimmed at random, in the reel's order, some left out.
    Cut old_cut;
    for (int shot = 0; shot < static_cast<int>(SHOTS.size()); ++shot) {
        if (shot != HOLD_SHOT && between(0, 5) == 0) continue;
        old_cut.push_back(trimmed(shot, between(0, 4), between(0, 4)));
    }
    make_version(file("old.mp4"), old_cut);
    for (int round = 0; round < 3; ++round) {
        Cut new_cut;
        const int pieces = between(5, 9);
        // Two pieces of one shot never meet: a jump of a few frames within
        // a shot that barely moves cannot be told from the pictures.
        for (int i = 0, shot = -1; i < pieces; ++i) {
            const int previous = shot;
            while (shot == previous) shot = between(0, static_cast<int>(SHOTS.size()) - 1);
            const int frames = SHOTS[static_cast<std::size_t>(shot)].frames;
            const int length = between(12, frames);
            new_cut.push_back({shot_start(shot) + between(0, frames - length), length});
        }
        // A frame from a piece may appear twice in NEW, but an OLD frame only
        // once: truth stays well defined.
        make_version(file("new.mp4"), new_cut);
        const CompareResults results = run_compare(versions(file("old.mp4"), file("new.mp4")));
        expect_truth(results, truth(old_cut, new_cut), "round " + std::to_string(round));
    }
}

}  // namespace
}  // namespace raze::pipeline
