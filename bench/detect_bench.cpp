// Detection throughput against decoding alone, on 1080p H.264 and ProRes clips
// and a 1080i H.264 one (analysed by field) made here with ffmpeg: the same
// frame source and thread count, in the same run. The goal is at least 0.9
// of the speed of decoding every picture as a player does; the detector's own
// decoding skips H.264 deblocking, which the second figure shows.
//
//   bench_detect [seconds [rounds]]   (clip length, default 10; rounds, default 5)

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "bench_timing.h"
#include "platform_utils/process.h"
#include "platform_utils/temp_file.h"
#include "scene_detect/frame_source.h"
#include "scene_detect/scene_detector.h"

namespace {

namespace fs = std::filesystem;
using namespace raze::scene_detect;

// Moving test pattern with a hard cut to a recoloured copy every 2 seconds.
void make_clip(const fs::path& out, int seconds, const std::vector<std::string>& codec)
{
    std::vector<std::string> args{"-y",
                                  "-v",
                                  "error",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  fmt::format("testsrc2=s=1920x1080:r=24:d={}", seconds),
                                  "-vf",
                                  "hue=h='120*floor(t/2)'"};
    args.insert(args.end(), codec.begin(), codec.end());
    args.push_back(out.string());
    if (!raze::platform_utils::run_captured("ffmpeg", args).succeeded()) {
        throw std::runtime_error("ffmpeg could not make " + out.string());
    }
}

// One timed pass: wall-clock frames per second, and processor seconds (all
// threads) per frame.
struct Pass {
    double fps = 0.0;
    double cpu_per_frame = 0.0;
};

template <typename Run> Pass timed_pass(Run run)
{
    std::int64_t frames = 0;
    const raze::bench::Timing timing = raze::bench::timed([&] { frames = run(); });
    return {static_cast<double>(frames) / timing.wall,
            timing.cpu / static_cast<double>(std::max<std::int64_t>(frames, 1))};
}

// Decoding alone as a player decodes (every picture deblocked), decoding alone
// as the detector decodes (H.264 deblocking skipped), and decoding with
// detection: the best of `rounds` alternating runs of each. On a machine
// shared with other work the wall-clock ratio wanders; the ratio of processor
// time per frame is steadier and shows the same thing when decoding keeps
// every core busy.
void measure(const std::string& name, const fs::path& clip, int rounds)
{
    const auto decode_only = [&](const DecodeOptions& options) {
        return timed_pass([&] {
            FrameSource source(clip.string(), options);
            std::int64_t frames = 0;
            while (source.next_frame()) ++frames;
            return frames;
        });
    };
    const auto best = [](const Pass& a, const Pass& b) {
        return Pass{std::max(a.fps, b.fps), std::min(a.cpu_per_frame, b.cpu_per_frame)};
    };
    Pass player{0.0, 1e9};
    Pass analysis{0.0, 1e9};
    Pass detect{0.0, 1e9};
    std::size_t scenes = 0;
    for (int round = 0; round < rounds; ++round) {
        player = best(player, decode_only({.skip_deblocking = false}));
        analysis = best(analysis, decode_only({}));
        detect = best(detect, timed_pass([&] {
                          FrameSource source(clip.string());
                          SceneDetector run;
                          run.add_content_detector(raze::base::CONTENT_DETECTOR_THRESHOLD);
                          run.add_adaptive_detector();
                          run.detect(source);
                          scenes = run.scene_list().size();
                          return run.frames_seen();
                      }));
    }
    const auto line = [](const char* what, const Pass& p) {
        return fmt::format("{} {:>6.1f} fps {:>5.2f} ms cpu", what, p.fps, p.cpu_per_frame * 1e3);
    };
    std::cout << fmt::format("{:<7} {}  {}  {}  ({} scenes)\n", name, line("decode", player),
                             line("decode, no deblocking", analysis), line("detect", detect),
                             scenes)
              << fmt::format("{:<7} detect / decode: {:.3f} wall, {:.3f} cpu;  decode without / "
                             "with deblocking: {:.3f} wall, {:.3f} cpu\n",
                             "", detect.fps / player.fps,
                             player.cpu_per_frame / detect.cpu_per_frame, analysis.fps / player.fps,
                             player.cpu_per_frame / analysis.cpu_per_frame);
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::stoi(argv[1]) : 10;
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 5;
    try {
        raze::platform_utils::TemporaryFolder dir("raze_bench_");
        const fs::path h264 = dir.path() / "bench_h264.mp4";
        const fs::path prores = dir.path() / "bench_prores.mov";
        // Flagged interlaced, top field first: analysed by field.
        const fs::path interlaced = dir.path() / "bench_h264i.mp4";
        make_clip(h264, seconds, {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"});
        make_clip(prores, seconds, {"-c:v", "prores_ks", "-profile:v", "2"});
        measure("H.264", h264, rounds);
        make_clip(interlaced, seconds,
                  {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-flags",
                   "+ildct+ilme", "-top", "1"});
        measure("ProRes", prores, rounds);
        measure("H.264i", interlaced, rounds);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
