// The command line through the real executable, as a user or a script runs
// it: without a display, and with no Qt platform chosen, so anything that
// created a Qt object would abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform_utils/process.h"
#include "test_support.h"

namespace raze::entry {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Three clips made once: a.mp4 at 25 fps, red, a test pattern, blue (hard
// cuts at frames 25 and 50, 75 frames); b.mov at 24 fps, two shots (a cut at
// 24); f.mp4 at 15 fps, two shots.
class CommandLine : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        clips_ = new test::TempDir;
        test::make_shots_clip(clip("a.mp4"), {"color=c=red", "testsrc2", "color=c=blue"}, 25);
        test::make_shots_clip(clip("b.mov"), {"smptebars", "color=c=orange"}, 24);
        test::make_shots_clip(clip("f.mp4"), {"smptebars", "color=c=orange"}, 15);
    }
    static void TearDownTestSuite() { delete clips_; }

    static std::string clip(const std::string& name) { return (clips_->path() / name).string(); }

    // {A}, {B}, {F} and {W} in an argument stand for the clips and the work
    // folder.
    std::string expand(std::string arg) const
    {
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"{A}", clip("a.mp4")},
                                         {"{B}", clip("b.mov")},
                                         {"{F}", clip("f.mp4")},
                                         {"{W}", work_.path().string()}}) {
            for (std::size_t at; (at = arg.find(key)) != std::string::npos;) {
                arg.replace(at, key.size(), value);
            }
        }
        return arg;
    }

    // Runs the program with `args` (expanded), no display and no Qt platform;
    // on a terminal of its own when `terminal` (script(1) gives it one and
    // copies what it shows to standard output).
    Outcome run(const std::vector<std::string>& args, bool terminal = false) const
    {
        const fs::path err = streams_.path() / "stderr.txt";
        std::vector<std::string> argv{
            "-c",
            "err=$1; shift; exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \"$@\" "
            "2>\"$err\"",
            "sh", err.string()};
        std::vector<std::string> command{RAZE_EXECUTABLE};
        for (const auto& arg : args) {
            command.push_back(expand(arg));
        }
        if (terminal) {
            std::string line;
            for (const auto& word : command) {
                line += " '" + word + "'";  // the test's paths hold no quote
            }
            command = {"script", "-qefc", line, "/dev/null"};
        }
        argv.insert(argv.end(), command.begin(), command.end());
        const auto result = platform_utils::run_captured("/bin/sh", argv);
        std::ifstream in(err);
        std::stringstream err_text;
        err_text << in.rdbuf();
        return {result.signalled ? -1 : result.exit_code, result.standard_output, err_text.str()};
    }

    // Every file under the work folder, relative to it.
    std::set<std::string> written() const
    {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(work_.path())) {
            if (entry.is_regular_file()) {
                files.insert(fs::relative(entry.path(), work_.path()).generic_string());
            }
        }
        return files;
    }

    // Whether the composition of the AAF has a timecode track, as an
    // independent reader sees it.
    static bool has_timecode_track(const fs::path& aaf)
    {
        const auto result =
            test::run_python({(fs::path(RAZE_SOURCE_DIR) / "tests/aaf/aaf_reader.py").string(),
                              aaf.string(), "--json"});
        EXPECT_TRUE(result.succeeded()) << aaf;
        const auto slots = json::parse(result.standard_output)["mobs"][2]["Slots"];
        return std::ranges::any_of(slots,
                                   [](const json& slot) { return slot["SlotName"] == "Timecode"; });
    }

    void clear_work() const
    {
        for (const auto& entry : fs::directory_iterator(work_.path())) {
            fs::remove_all(entry.path());
        }
    }

    static test::TempDir* clips_;
    test::TempDir work_;
    test::TempDir streams_;
};
test::TempDir* CommandLine::clips_ = nullptr;

TEST_F(CommandLine, ArgumentLinesAndTheirOutcomes)
{
    const std::string a_02 = "D/a_Spots_0-2Frame";
    const std::string b_02 = "D/b_Spots_0-2Frame";
    const std::set<std::string> both_with_exports{a_02 + ".aaf",         a_02 + ".edl",
                                                  a_02 + "_markers.mid", b_02 + ".aaf",
                                                  b_02 + ".edl",         b_02 + "_markers.mid"};
    struct Row {
        std::vector<std::string> args;
        int status;
        std::set<std::string> files;  // written under the work folder
        std::string out_has;
        std::string err_has;
        std::optional<std::size_t> out_lines;
        std::optional<bool> timecode_track = std::nullopt;  // of the AAF written, read back
        std::set<std::string> existing = {};  // made under the work folder before the run
    };
    const std::vector<Row> rows{
        // Answered before anything else, without a display.
        {{"--help"}, 0, {}, "Usage: raze-dudodov [OPTIONS] [VIDEO] [SUBCOMMAND]", "", {}},
        {{"-h"}, 0, {}, "RUVEVOVIVIR_SELFTEST=VIDEO", "", {}},
        {{"--version"}, 0, {}, "raze-dudodov " RAZE_VERSION "\n", "", 1},
        {{"spot", "--help"}, 0, {}, "--output-dir DIR", "", {}},
        // The batch of the man page's example, with every export.
        {{"spot", "{A}", "{B}", "--overlaps", "0,2", "--output-dir", "{W}/D", "--edl", "--markers",
          "--json"},
         0,
         both_with_exports,
         "\"path\":",
         "",
         2},
        // A missing video fails alone; the others are still done.
        {{"spot", "{A}", "{W}/c.mov", "{B}", "--overlaps", "0,2", "--output-dir", "{W}/D", "--edl",
          "--markers", "--json"},
         1,
         both_with_exports,
         "\"error\":\"Could not open video file: ",
         "c.mov: Could not open video file: ",
         3},
        // The defaults: 2-frame overlaps, the AAF beside the video, the files
        // listed, progress as plain lines.
        {{"spot", "{W}/v.mp4"}, 0, {"v_Spots_2Frame.aaf"}, "v_Spots_2Frame.aaf", "v.mp4: 100%", 2},
        {{"spot", "{W}/v.mp4", "{W}/c.mov", "-q"},
         1,
         {"v_Spots_2Frame.aaf"},
         "",
         "c.mov: Could not open",
         0},
        // Usage errors: status 2 and nothing written.
        {{"spot", "{A}", "--fps", "29.97"},
         2,
         {},
         "",
         "--fps: Unknown frame rate \"29.97\": choose one of 15, 23.976, 24, 25, 29.97 NDF, 29.97 "
         "DF, 30, 48, 50, 59.94 NDF, 59.94 DF or 60.",
         0},
        {{"spot", "{A}", "--start-tc", "01:00:00"}, 2, {}, "", "--start-tc: Invalid timecode", 0},
        // Corrections the rate does not have: refused before any video is
        // done, naming the video and the nearest valid label.
        {{"spot", "{A}", "--fps", "24", "--start-tc", "01:00:00:24"},
         2,
         {},
         "",
         "a.mp4: Start TC '01:00:00:24': At 24 fps the frames run from 00 to 23; the nearest "
         "valid label is 01:00:00:23.",
         0},
        {{"spot", "{A}", "--start-tc", "10:00:00:29"},
         2,
         {},
         "",
         "At 25 fps the frames run from 00 to 24; the nearest valid label is 10:00:00:24.",
         0},
        {{"spot", "{A}", "{B}", "--start-tc", "01:00:00:24", "--output-dir", "{W}/D"},
         2,
         {},
         "",
         "b.mov: Start TC '01:00:00:24': At 24 fps",
         0},
        {{"spot", "{A}", "--start-tc", "01:60:00:00"},
         2,
         {},
         "",
         "Minutes and seconds run from 00 to 59; the nearest valid label is 01:59:00:00.",
         0},
        {{"spot", "{A}", "--fps", "29.97 DF", "--drop-frame", "--start-tc", "00:01:00;00"},
         2,
         {},
         "",
         "Drop-frame timecode skips frame 00 at the start of every minute but each tenth; the "
         "nearest valid label is 00:01:00;02.",
         0},
        {{"spot", "{A}", "--drop-frame"},
         2,
         {},
         "",
         "a.mp4: Drop-frame timecode exists only at 29.97 and 59.94 fps, not at 25 fps.\n",
         0},
        {{"spot", "{B}", "--fps", "23.976", "--drop-frame", "-q"},
         2,
         {},
         "",
         "Drop-frame timecode exists only at 29.97 and 59.94 fps, not at 23.976 fps.",
         0},
        {{"spot", "{W}/v.mp4", "--fps", "29.97 NDF", "--drop-frame", "--start-tc", "00:59:59;28",
          "-q"},
         0,
         {"v_Spots_2Frame.aaf"},
         "",
         "",
         0,
         true},
        // The timecode track: on by default, as in the window, except at 15
        // fps, which Pro Tools has no timecode for; asked for there, refused.
        {{"spot", "{W}/v.mp4"}, 0, {"v_Spots_2Frame.aaf"}, "", "", 2, true},
        {{"spot", "{W}/v.mp4", "--timecode-track"}, 0, {"v_Spots_2Frame.aaf"}, "", "", 2, true},
        {{"spot", "{W}/v.mp4", "--no-timecode-track"}, 0, {"v_Spots_2Frame.aaf"}, "", "", 2, false},
        {{"spot", "{F}", "-o", "{W}/f.aaf"},
         0,
         {"f.aaf"},
         "",
         "f.mp4: Pro Tools has no timecode at 15 fps, so the AAF has no timecode track.\n",
         2,
         false},
        {{"spot", "{F}", "-o", "{W}/f.aaf", "--timecode-track"},
         2,
         {},
         "",
         "f.mp4: Pro Tools has no timecode at 15 fps, so the guides cannot start at the "
         "picture's timecode.\n",
         0},
        {{"spot", "{A}", "--timecode-track", "--no-timecode-track"}, 2, {}, "", "excludes", 0},
        {{"spot", "--help"}, 0, {}, "--no-timecode-track", "", {}},
        {{"spot", "{A}", "-q", "--verbose"}, 2, {}, "", "excludes", 0},
        // Files that were there before are listed as replaced.
        {{"spot", "{W}/v.mp4", "--edl", "--markers"},
         0,
         {"v_Spots_2Frame.aaf", "v_Spots_2Frame.edl", "v_Spots_2Frame_markers.mid"},
         "  {W}/v_Spots_2Frame.aaf (replaced)\n  {W}/v_Spots_2Frame.edl\n"
         "  {W}/v_Spots_2Frame_markers.mid (replaced)\n",
         "",
         4,
         true,
         {"v_Spots_2Frame.aaf", "v_Spots_2Frame_markers.mid"}},
        {{"spot", "{A}", "{B}", "-o", "{W}/x.aaf"},
         2,
         {},
         "",
         "-o: names the AAF of a single video; for 2 videos give --output-dir.",
         0},
        {{"spot", "{A}", "-o", "{W}/x.aaf", "--output-dir", "{W}"}, 2, {}, "", "excludes", 0},
        {{"spot", "{A}", "{A}", "--output-dir", "{W}"}, 2, {}, "", "would both be written to", 0},
        {{"spot", "--overlaps", "0,7", "{A}"}, 2, {}, "", "'7' is not an overlap size", 0},
        {{"spot", "--drop-frame", "--no-drop-frame", "{A}"}, 2, {}, "", "excludes", 0},
        {{"spot"}, 2, {}, "", "VIDEO is required", 0},
        {{"--bogus"},
         2,
         {},
         "",
         "raze-dudodov: The following argument was not expected: --bogus",
         0},
        {{"{A}", "spot", "{B}"}, 2, {}, "", "spot excludes VIDEO", 0},
    };

    for (const Row& row : rows) {
        std::string line;
        for (const auto& arg : row.args) {
            line += " " + arg;
        }
        SCOPED_TRACE(line);
        clear_work();
        // A video the run may write beside.
        const fs::path beside = work_.path() / "v.mp4";
        fs::copy_file(clip("a.mp4"), beside);
        for (const auto& file : row.existing) {
            std::ofstream(work_.path() / file) << "an earlier file";
        }
        Outcome outcome = run(row.args);
        fs::remove(beside);

        EXPECT_EQ(outcome.status, row.status) << outcome.err;
        EXPECT_EQ(written(), row.files);
        EXPECT_NE(outcome.out.find(expand(row.out_has)), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.err.find(row.err_has), std::string::npos) << outcome.err;
        if (row.out_lines) {
            EXPECT_EQ(lines_of(outcome.out).size(), *row.out_lines) << outcome.out;
        }
        if (row.timecode_track) {
            EXPECT_EQ(has_timecode_track(work_.path() / *row.files.begin()), *row.timecode_track);
        }
    }
}

TEST_F(CommandLine, JsonDescribesEachVideoAndItsFiles)
{
    Outcome outcome = run({"spot", "{A}", "{W}/missing.mov", "{B}", "--overlaps", "2,0,2",
                           "--output-dir", "{W}", "--edl", "--markers", "--json", "-q"});
    EXPECT_EQ(outcome.status, 1);
    const auto lines = lines_of(outcome.out);
    ASSERT_EQ(lines.size(), 3u) << outcome.out;

    const std::string out = work_.path().string() + "/";
    const json a = json::parse(lines[0]);
    EXPECT_EQ(a["path"], clip("a.mp4"));
    EXPECT_EQ(a["rate"], "25");
    EXPECT_EQ(a["drop_frame"], false);
    EXPECT_EQ(a["frames"], 75);
    EXPECT_EQ(a["start_tc"], "01:00:00:00");
    EXPECT_EQ(a["edits"], json::parse(R"([{"frame":25,"kind":"hard","length":0},
                                          {"frame":50,"kind":"hard","length":0}])"));
    EXPECT_EQ(a["tracks"], json({"Edit Points Only A", "Edit Points Only B",
                                 "Spots - 2 Frame Overlap A", "Spots - 2 Frame Overlap B"}));
    EXPECT_EQ(a["files"], json({out + "a_Spots_0-2Frame.aaf", out + "a_Spots_0-2Frame.edl",
                                out + "a_Spots_0-2Frame_markers.mid"}));

    const json b = json::parse(lines[2]);
    EXPECT_EQ(b["rate"], "24");
    EXPECT_EQ(b["frames"], 48);
    EXPECT_EQ(b["edits"], json::parse(R"([{"frame":24,"kind":"hard","length":0}])"));

    EXPECT_EQ(json::parse(lines[1]),
              json({{"path", out + "missing.mov"},
                    {"error", "Could not open video file: " + out + "missing.mov"}}));
    EXPECT_EQ(lines_of(outcome.err),
              (std::vector<std::string>{"raze-dudodov: " + out +
                                            "missing.mov: Could not open "
                                            "video file: " +
                                            out + "missing.mov",
                                        "raze-dudodov: 1 of 3 videos failed."}));

    // The exports are the real files: an EDL and a Standard MIDI File.
    std::ifstream edl(out + "b_Spots_0-2Frame.edl");
    std::string title;
    std::getline(edl, title);
    EXPECT_EQ(title.rfind("TITLE: ", 0), 0u) << title;
    std::ifstream midi(out + "b_Spots_0-2Frame_markers.mid", std::ios::binary);
    std::string magic(4, '\0');
    midi.read(magic.data(), 4);
    EXPECT_EQ(magic, "MThd");
}

// A cut between the two fields of an interlaced frame is marked as such.
TEST_F(CommandLine, JsonMarksACutBetweenFields)
{
    const fs::path clip = work_.path() / "interlaced.mp4";
    test::run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=160x120:r=50,trim=end_frame=61", "-f",
                      "lavfi", "-i", "smptebars=s=160x120:r=50,trim=end_frame=39",
                      "-filter_complex", "[0][1]concat=n=2,interlace=scan=tff,format=yuv420p",
                      "-c:v", "libx264", "-flags", "+ildct+ilme", "-top", "1", clip.string()});
    Outcome outcome = run({"spot", clip.string(), "--output-dir", "{W}", "--json", "-q"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(json::parse(outcome.out)["edits"],
              json::parse(R"([{"frame":30,"kind":"hard","length":0,"split_field":true}])"));
}

TEST_F(CommandLine, CorrectionsReachTheRun)
{
    Outcome outcome = run({"spot", "{A}", "-o", "{W}/one.aaf", "--fps", "29.97 NDF", "--drop-frame",
                           "--start-tc", "00:59:59;00", "--timecode-track", "--json"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const json a = json::parse(outcome.out);
    EXPECT_EQ(a["rate"], "29.97 NDF");
    EXPECT_EQ(a["drop_frame"], true);
    EXPECT_EQ(a["start_tc"], "00:59:59;00");
    EXPECT_EQ(a["frames"], 75);  // still counted at the probed rate
}

// The decoder's own log goes through the program: nothing at all with -q for a
// Motion-JPEG picture (full-range YUV, which the scaler warned about on every
// frame when handed it as such), not that warning even with --verbose, and
// with --verbose only the lines that FFmpeg has to say, such as a DNxHD
// picture's coded size.
TEST_F(CommandLine, DecoderLogOnlyWithVerbose)
{
    const std::string mjpeg = (work_.path() / "mjpeg.mov").string();
    test::run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2", "-c:v",
                      "mjpeg", "-pix_fmt", "yuvj420p", mjpeg});
    Outcome quiet = run({"spot", mjpeg, "-q", "-o", "{W}/q.aaf"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
    Outcome verbose = run({"spot", mjpeg, "--verbose", "-o", "{W}/v.aaf"});
    EXPECT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_EQ(verbose.err.find("deprecated pixel format"), std::string::npos) << verbose.err;

    const std::string dnxhd = (work_.path() / "dnxhd.mxf").string();
    test::run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=0.4", "-c:v",
                      "dnxhd", "-b:v", "36M", "-pix_fmt", "yuv422p", dnxhd});
    const std::string coded_size = "frame size changed: 1920x1088 -> 1920x1080";
    verbose = run({"spot", dnxhd, "--verbose", "-o", "{W}/d.aaf"});
    EXPECT_NE(verbose.err.find(coded_size), std::string::npos) << verbose.err;
    Outcome plain = run({"spot", dnxhd, "-o", "{W}/d.aaf"});
    EXPECT_EQ(plain.err.find(coded_size), std::string::npos) << plain.err;
}

TEST_F(CommandLine, ProgressIsABarOnATerminalAndTenthsElsewhere)
{
    Outcome plain = run({"spot", "{A}", "-o", "{W}/plain.aaf"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const auto lines = lines_of(plain.err);
    EXPECT_LE(lines.size(), 11u) << plain.err;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("a.mp4: 100%, ", 0), 0u) << plain.err;
    EXPECT_EQ(plain.err.find('\r'), std::string::npos);

    Outcome terminal = run({"spot", "{A}", "-o", "{W}/bar.aaf"}, true);
    ASSERT_EQ(terminal.status, 0) << terminal.out;
    EXPECT_NE(terminal.out.find("\ra.mp4  [########################] 100%  "), std::string::npos)
        << terminal.out;
    EXPECT_NE(terminal.out.find(" fps  0:00 left"), std::string::npos) << terminal.out;
}

}  // namespace
}  // namespace raze::entry
