// The command line through the real executable, as a user or a script runs
// it: without a display, and with no Qt platform chosen, so anything that
// created a Qt object would abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// Two clips made once: a.mp4 at 25 fps, red, a test pattern, blue (hard cuts
// at frames 25 and 50, 75 frames); b.mov at 24 fps, two shots (a cut at 24).
class CommandLine : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        clips_ = new test::TempDir;
        test::make_shots_clip(clip("a.mp4"), {"color=c=red", "testsrc2", "color=c=blue"}, 25);
        test::make_shots_clip(clip("b.mov"), {"smptebars", "color=c=orange"}, 24);
    }
    static void TearDownTestSuite() { delete clips_; }

    static std::string clip(const std::string& name) { return (clips_->path() / name).string(); }

    // {A}, {B} and {W} in an argument stand for the two clips and the work
    // folder.
    std::string expand(std::string arg) const
    {
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"{A}", clip("a.mp4")},
                                         {"{B}", clip("b.mov")},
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
        {{"spot", "{A}", "--fps", "24", "--start-tc", "01:00:00:24"},
         2,
         {},
         "",
         "frames run from 0 to 23 at 24 fps",
         0},
        {{"spot", "{A}", "--start-tc", "01:60:00:00"}, 2, {}, "", "run from 0 to 59", 0},
        {{"spot", "{A}", "--fps", "29.97 DF", "--drop-frame", "--start-tc", "00:01:00;01"},
         2,
         {},
         "",
         "(drop-frame counting at 29.97 DF fps skips that frame number)",
         0},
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
        Outcome outcome = run(row.args);
        fs::remove(beside);

        EXPECT_EQ(outcome.status, row.status) << outcome.err;
        EXPECT_EQ(written(), row.files);
        EXPECT_NE(outcome.out.find(row.out_has), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.err.find(row.err_has), std::string::npos) << outcome.err;
        if (row.out_lines) {
            EXPECT_EQ(lines_of(outcome.out).size(), *row.out_lines) << outcome.out;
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

// Faults of the input named for what they are; a picture cut short is
// spotted as far as it decodes, with a warning, whatever its container.
TEST_F(CommandLine, InputFaultsAreNamed)
{
    const fs::path dir = work_.path();
    const auto cut_short = [&](const std::string& from, const std::string& name, int percent) {
        std::ifstream in(from, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::ofstream(dir / name, std::ios::binary)
            << bytes.substr(0, bytes.size() * static_cast<std::size_t>(percent) / 100);
    };
    test::run_ffmpeg({"-f", "lavfi", "-i", "sine=d=1", (dir / "sound.m4a").string()});
    // b.mov keeps its index (moov) after the pictures: its first half has none.
    cut_short(clip("b.mov"), "copying.mov", 50);
    // The index first, then the data cut off; and MPEG-2 in MXF cut off.
    test::run_ffmpeg({"-i", clip("a.mp4"), "-c", "copy", "-movflags", "+faststart",
                      (dir / "whole.mp4").string()});
    cut_short((dir / "whole.mp4").string(), "cut.mp4", 60);
    test::run_ffmpeg(
        {"-i", clip("a.mp4"), "-c:v", "mpeg2video", "-b:v", "2M", (dir / "whole.mxf").string()});
    cut_short((dir / "whole.mxf").string(), "cut.mxf", 60);

    struct Case {
        std::string file;
        int status;
        std::string error;  // for a failure
    };
    const Case cases[] = {
        {"sound.m4a", 1, "The file has no picture stream: "},
        {"copying.mov", 1,
         "The file is incomplete: its index (moov atom) is missing, so it may still be being "
         "written or copied: "},
        {"cut.mp4", 0, ""},
        {"cut.mxf", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string video = (dir / c.file).string();
        const Outcome outcome = run({"spot", video, "-o", "{W}/out.aaf", "--json", "-q"});
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        const json result = json::parse(outcome.out);
        if (c.status != 0 || outcome.status != 0) {
            EXPECT_EQ(result["error"], c.error + video);
            EXPECT_EQ(lines_of(outcome.err).back(),
                      "raze-dudodov: " + video + ": " + c.error + video);
            continue;
        }
        // The first two shots of three decode: the cut between them is found.
        EXPECT_EQ(result["edits"][0], json::parse(R"({"frame":25,"kind":"hard","length":0})"));
        ASSERT_EQ(result["warnings"].size(), 1u) << outcome.out;
        const std::string warning = result["warnings"][0];
        EXPECT_TRUE(warning.starts_with("The picture ends early: only ")) << warning;
        EXPECT_TRUE(warning.ends_with(" of the 75 frames that its file gives could be read; the "
                                      "file may be incomplete or damaged. The tracks follow the "
                                      "frames decoded."))
            << warning;
        EXPECT_EQ(lines_of(outcome.err).back(), "raze-dudodov: " + video + ": warning: " + warning);
        fs::remove(dir / "out.aaf");
    }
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
    // 25 fps frames placed by their time on the chosen rate: 3 s.
    EXPECT_EQ(a["frames"], 90);
    EXPECT_EQ(a["edits"], json::parse(R"([{"frame":30,"kind":"hard","length":0},
                                          {"frame":60,"kind":"hard","length":0}])"));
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
