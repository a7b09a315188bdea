// Memory of the review of a run's edits on a long 1080p reel, against the same
// run without it: each run in a process of its own, measured by its peak
// resident set (VmHWM). The goal is under 300 MB more for a one-hour reel.
//
//   bench_review_memory [minutes [folder]]   reel length (default 60); the reel
//                                            is made in `folder`, or a temporary
//                                            one, and reused when already there
//   bench_review_memory --run plain|review VIDEO    one measured run
//
// The reel repeats a two-minute unit (40 shots of 3 s from five kinds of
// generated picture, moving and still, every fourth join a one-second
// dissolve), encoded once and joined without re-encoding.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "pipeline/pass_capture.h"
#include "pipeline/review.h"
#include "pipeline/runner.h"
#include "platform_utils/process.h"
#include "platform_utils/temp_file.h"

namespace {

namespace fs = std::filesystem;
using namespace raze;

constexpr int SHOTS = 40;
constexpr int SHOT_SECONDS = 3;
constexpr int UNIT_SECONDS = 120;

void ffmpeg(const std::vector<std::string>& args)
{
    std::vector<std::string> all{"-y", "-v", "error"};
    all.insert(all.end(), args.begin(), args.end());
    if (!platform_utils::run_captured("ffmpeg", all).succeeded()) {
        throw std::runtime_error("ffmpeg failed making the reel");
    }
}

std::string source(int shot)
{
    const std::string size = "s=1920x1080:r=24";
    const int hue = (shot * 47) % 360;
    switch (shot % 5) {
    case 0:
        return fmt::format("testsrc2={},hue=h={}", size, hue);
    case 1:
        return fmt::format("smptehdbars={},hue=h={}", size, hue);
    case 2:
        return fmt::format("gradients={}:speed=0.02:seed={}", size, shot);
    case 3:
        return fmt::format("cellauto={}:rule={}:random_fill_ratio=0.4", size, 18 + shot);
    default:
        return fmt::format("testsrc2={},hue=h={},noise=alls=20:allf=t", size, hue);
    }
}

void make_unit(const fs::path& out)
{
    std::string graph;
    for (int i = 0; i < SHOTS; ++i) {
        graph +=
            fmt::format("{},trim=duration={},format=yuv420p,settb=1/24,setpts=PTS-STARTPTS[s{}];",
                        source(i), SHOT_SECONDS, i);
    }
    // Joined in order; a dissolve overlaps its shots by a second, so the
    // unit is cut back to its length at the end.
    std::string joined = "[s0]";
    double length = SHOT_SECONDS;
    for (int i = 1; i < SHOTS; ++i) {
        const std::string next = fmt::format("[j{}]", i);
        if (i % 4 == 0) {
            graph += fmt::format("{}[s{}]xfade=transition=fade:duration=1:offset={}{};", joined, i,
                                 length - 1, next);
            length += SHOT_SECONDS - 1;
        } else {
            graph += fmt::format("{}[s{}]concat=n=2:v=1:a=0,settb=1/24{};", joined, i, next);
            length += SHOT_SECONDS;
        }
        joined = next;
    }
    graph += joined + "trim=duration=" + std::to_string(UNIT_SECONDS) + "[v]";
    // Made under another name first, so that a failed attempt leaves no unit.
    const fs::path partial = out.string() + ".partial.mp4";
    ffmpeg({"-filter_complex", graph, "-map", "[v]", "-c:v", "libx264", "-preset", "veryfast",
            "-crf", "28", "-g", "48", partial.string()});
    fs::rename(partial, out);
}

void make_reel(const fs::path& folder, int minutes, const fs::path& reel)
{
    const fs::path unit = folder / "unit.mp4";
    if (!fs::exists(unit)) make_unit(unit);
    const fs::path list = folder / "units.txt";
    {
        std::ofstream out(list);
        for (int i = 0; i < minutes * 60 / UNIT_SECONDS; ++i)
            out << "file '" << unit.string() << "'\n";
    }
    ffmpeg({"-f", "concat", "-safe", "0", "-i", list.string(), "-c", "copy", reel.string()});
}

long peak_kib()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// One run, as the window makes it with and without the review; prints the
// process's peak and what the review holds.
int measured_run(const std::string& mode, const std::string& video)
{
    const auto output = platform_utils::TemporaryFile("raze_bench_", ".aaf");
    const pipeline::SpotConfig config{video, output.path().string(), {2}, {}, {}, {}};
    const auto begin = std::chrono::steady_clock::now();
    if (mode == "plain") {
        const auto results = pipeline::run_pipeline(config);
        std::cout << fmt::format("{} {} edits\n", peak_kib(), results.edits.size());
    } else {
        auto capture = std::make_shared<pipeline::PassCapture>();
        auto results = pipeline::run_pipeline(config, {}, {}, capture.get());
        pipeline::Review review(config, results, capture);
        if (review.can_change_sensitivity()) {
            review.set_sensitivity(2.0);
            review.set_sensitivity(1.0);
        }
        review.set_included(0, false);
        review.export_again();
        std::cout << fmt::format("{} {} edits, {} pictures kept ({:.1f} MB), tolerance {:.1f}\n",
                                 peak_kib(), review.rows().size(), capture->thumbnails.kept(),
                                 capture->thumbnails.bytes() / 1e6,
                                 capture->thumbnails.tolerance());
    }
    std::cerr << fmt::format(
        "{}: {:.0f} s\n", mode,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    return 0;
}

struct Peak {
    long kib = 0;
    std::string detail;  // what the run found and kept
};

// One run in a child process of its own.
Peak child_run(const char* self, const std::string& mode, const fs::path& reel)
{
    const auto result = platform_utils::run_captured(self, {"--run", mode, reel.string()});
    if (!result.succeeded()) throw std::runtime_error("the " + mode + " run failed");
    const std::string& line = result.standard_output;
    const std::size_t space = line.find(' ');
    return {std::stol(line.substr(0, space)), line.substr(space + 1, line.find('\n') - space - 1)};
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 3 && args[0] == "--run") return measured_run(args[1], args[2]);
        const int minutes = !args.empty() ? std::stoi(args[0]) : 60;
        std::unique_ptr<platform_utils::TemporaryFolder> temporary;
        fs::path folder;
        if (args.size() > 1) {
            folder = args[1];
            fs::create_directories(folder);
        } else {
            temporary = std::make_unique<platform_utils::TemporaryFolder>("raze_bench_");
            folder = temporary->path();
        }
        const fs::path reel = folder / fmt::format("reel_{}min.mp4", minutes);
        if (!fs::exists(reel)) make_reel(folder, minutes, reel);

        const Peak plain = child_run(argv[0], "plain", reel);
        const Peak review = child_run(argv[0], "review", reel);
        std::cout << fmt::format(
            "{} min 1080p reel\n  run alone:       {:7.1f} MiB peak  ({})\n"
            "  run and review:  {:7.1f} MiB peak  ({})\n"
            "  review costs     {:7.1f} MiB  (goal: under 300 MB for 60 min)\n",
            minutes, plain.kib / 1024.0, plain.detail, review.kib / 1024.0, review.detail,
            (review.kib - plain.kib) / 1024.0);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
