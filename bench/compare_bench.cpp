// Comparing two versions of a cut against decoding both pictures, on two
// 1080p H.264 versions made here with ffmpeg: OLD, a reel of generated shots,
// and NEW, a re-cut of it (shots moved, trimmed, dropped, one inserted). Both
// runs decode the two pictures at once, one thread each, with the same frame
// source and options, in the same run. The goal: the comparison takes no more
// than 1.1 times the decoding.
//
//   bench_compare [minutes [rounds [folder]]]
//
// OLD's length defaults to 10 minutes and rounds to 1. The versions are made
// once per length and kept in the folder (by default compare_bench/ under the
// build folder); making a long pair takes a while, so it can live elsewhere.

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "bench_timing.h"
#include "pipeline/compare_runner.h"
#include "platform_utils/process.h"
#include "scene_detect/frame_source.h"

namespace {

namespace fs = std::filesystem;
using raze::bench::timed;
using raze::bench::Timing;
constexpr int RATE = 24;

// Made under another name first, so that an interrupted run leaves no
// version behind to be taken for a finished one.
void ffmpeg(std::vector<std::string> args, const fs::path& out)
{
    const fs::path part = out.string() + ".part.mp4";
    args.insert(args.begin(), {"-y", "-v", "error"});
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "20", "-pix_fmt",
                             "yuv420p", "-timecode", "01:00:00:00", part.string()});
    if (!raze::platform_utils::run_captured("ffmpeg", args).succeeded()) {
        throw std::runtime_error("ffmpeg could not make " + out.string());
    }
    fs::rename(part, out);
}

// OLD: `minutes` of 1080p in shots of 3 to 7 seconds, each a generated
// source, tinted and moving in its own way.
void make_old(const fs::path& out, int minutes)
{
    const std::vector<std::string> sources{"testsrc2",
                                           "cellauto=rule=30:seed=1",
                                           "life=seed=2:mold=10:ratio=0.2",
                                           "testsrc",
                                           "rgbtestsrc",
                                           "smptebars",
                                           "mandelbrot",
                                           "cellauto=rule=110:seed=3"};
    std::vector<std::string> args;
    std::string filters;
    int shots = 0;
    for (int frames = 0; frames < minutes * 60 * RATE; ++shots) {
        const int length = RATE * (3 + (shots * 7) % 5);
        const std::string& source = sources[static_cast<std::size_t>(shots) % sources.size()];
        args.insert(args.end(),
                    {"-f", "lavfi", "-i",
                     fmt::format("{}{}s=480x270:r={}", source,
                                 source.find('=') == std::string::npos ? "=" : ":", RATE)});
        filters += fmt::format("[{}]trim=end_frame={},scroll=h={:.4f}:v={:.4f},hue=h={}:s={},"
                               "scale=1920:1080,setsar=1,setpts=N/{}/TB[s{}];",
                               shots, length, 0.002 + 0.001 * (shots % 7), 0.001 * (shots % 3),
                               (shots * 47) % 360, 0.6 + 0.1 * (shots % 5), RATE, shots);
        frames += length;
    }
    for (int i = 0; i < shots; ++i) filters += fmt::format("[s{}]", i);
    filters += fmt::format("concat=n={}:v=1:a=0", shots);
    args.insert(args.end(), {"-filter_complex", filters});
    ffmpeg(args, out);
}

// NEW: OLD re-cut in pieces of about 20 seconds: every fifth dropped, every
// seventh moved to the end, every third trimmed by half a second at its head,
// and a new shot inserted in the middle.
void make_new(const fs::path& old_path, const fs::path& out, int minutes)
{
    const int piece = 20 * RATE;
    const int pieces = minutes * 60 * RATE / piece;
    std::vector<std::string> kept;
    std::vector<std::string> moved;
    for (int i = 0; i < pieces; ++i) {
        if (i % 5 == 4) continue;
        const int start = i * piece + (i % 3 == 1 ? RATE / 2 : 0);
        (i % 7 == 6 ? moved : kept)
            .push_back(fmt::format("trim=start_frame={}:end_frame={},setpts=N/{}/TB", start,
                                   (i + 1) * piece, RATE));
        if (i == pieces / 2) kept.emplace_back("INSERT");
    }
    kept.insert(kept.end(), moved.begin(), moved.end());
    std::string filters = fmt::format("[0:v]split={}", kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) filters += fmt::format("[in{}]", i);
    filters += ";";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        filters += kept[i] == "INSERT"
                       ? fmt::format("[in{0}]nullsink;[1:v]scale=1920:1080,setsar=1,setpts=N/{1}/"
                                     "TB[p{0}];",
                                     i, RATE)
                       : fmt::format("[in{}]{}[p{}];", i, kept[i], i);
    }
    for (std::size_t i = 0; i < kept.size(); ++i) filters += fmt::format("[p{}]", i);
    filters += fmt::format("concat=n={}:v=1:a=0", kept.size());
    ffmpeg({"-i", old_path.string(), "-f", "lavfi", "-i",
            fmt::format("gradients=s=480x270:r={}:d=6:speed=0.05", RATE), "-filter_complex",
            filters},
           out);
}

// Both pictures decoded at once, one thread each, every frame and nothing else.
std::int64_t decode_both(const fs::path& old_path, const fs::path& new_path)
{
    std::array<std::int64_t, 2> frames{};
    {
        const auto decode = [&](const fs::path& path, std::int64_t& count) {
            raze::scene_detect::FrameSource source(path.string());
            while (source.next_frame()) ++count;
        };
        std::jthread old_thread(decode, std::cref(old_path), std::ref(frames[0]));
        std::jthread new_thread(decode, std::cref(new_path), std::ref(frames[1]));
    }
    return frames[0] + frames[1];
}

}  // namespace

int main(int argc, char** argv)
{
    const int minutes = argc > 1 ? std::stoi(argv[1]) : 10;
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 1;
    try {
        const fs::path folder =
            argc > 3 ? fs::path(argv[3]) : fs::path(RAZE_BINARY_DIR) / "compare_bench";
        fs::create_directories(folder);
        const fs::path old_path = folder / fmt::format("old_{}min.mp4", minutes);
        const fs::path new_path = folder / fmt::format("new_{}min.mp4", minutes);
        if (!fs::exists(old_path)) {
            std::cout << "making " << old_path << "\n" << std::flush;
            make_old(old_path, minutes);
        }
        if (!fs::exists(new_path)) {
            std::cout << "making " << new_path << "\n" << std::flush;
            make_new(old_path, new_path, minutes);
        }
        Timing decode{1e9, 1e9};
        Timing compare{1e9, 1e9};
        std::int64_t frames = 0;
        raze::pipeline::CompareResults results;
        for (int round = 0; round < rounds; ++round) {
            const Timing d = timed([&] { frames = decode_both(old_path, new_path); });
            const Timing c = timed([&] {
                raze::pipeline::CompareConfig config;
                config.old_path = old_path.string();
                config.new_path = new_path.string();
                results = raze::pipeline::run_compare(config);
            });
            decode = {std::min(decode.wall, d.wall), std::min(decode.cpu, d.cpu)};
            compare = {std::min(compare.wall, c.wall), std::min(compare.cpu, c.cpu)};
        }
        std::cout << fmt::format(
            "{} frames (OLD {} + NEW {}): decode both {:.1f} s wall, {:.1f} s cpu; compare "
            "{:.1f} s wall, {:.1f} s cpu; {} segments, {} dropped ranges\n"
            "compare / decode: {:.3f} wall, {:.3f} cpu (goal: at most 1.1)\n",
            frames, results.old_meta.duration_frames, results.new_meta.duration_frames, decode.wall,
            decode.cpu, compare.wall, compare.cpu, results.alignment.segments.size(),
            results.alignment.dropped.size(), compare.wall / decode.wall, compare.cpu / decode.cpu);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
