// Size of the AAF and peak memory of writing a run's outputs, for a 10- and a
// 60-minute picture at "24" with a hard cut every 10 s, overlaps 0, 2, 4 and 6
// and the timecode track, as `spot --overlaps 0,2,4,6 --timecode-track --edl
// --markers` writes them after detection. Each length runs in a process of its
// own, measured by its peak resident set (VmHWM); the goals are a 60-minute
// AAF under 12 MB and a 60-minute peak within 32 MiB of the 10-minute one.
//
//   bench_aaf_size [folder]        both lengths, the files written in `folder`
//                                  (default: a temporary folder)
//   bench_aaf_size --run MINUTES FOLDER    one measured run
//
// The edit list stands in for the detector: the picture is not decoded, so
// the detector's own per-frame record (about 52 bytes a frame) is not counted.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "pipeline/runner.h"
#include "platform_utils/process.h"
#include "platform_utils/temp_file.h"

namespace {

namespace fs = std::filesystem;
using namespace raze;

constexpr std::int64_t FRAMES_PER_SECOND = 24;
constexpr std::int64_t SAMPLES_PER_FRAME = 2000;
constexpr std::int64_t CUT_EVERY_FRAMES = 10 * FRAMES_PER_SECOND;

long peak_kib()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Writes the outputs of one picture; prints the peak and the AAF's size.
int measured_run(int minutes, const fs::path& folder)
{
    pipeline::SpotConfig config;
    config.video_path = (folder / fmt::format("picture_{}min.mov", minutes)).string();
    config.output_path = (folder / fmt::format("picture_{}min.aaf", minutes)).string();
    config.overlap_selections = {0, 2, 4, 6};
    config.timecode_track = pipeline::TimecodeTrack::on;
    config.write_edl = true;
    config.write_markers = true;

    pipeline::SpotResults results;
    results.meta.path = config.video_path;
    results.meta.fps_string = "24";
    results.meta.fps_rational = {24, 1};
    results.meta.start_tc = "01:00:00:00";
    results.meta.duration_frames = minutes * 60 * FRAMES_PER_SECOND;
    results.meta.total_samples = results.meta.duration_frames * SAMPLES_PER_FRAME;
    std::vector<base::Edit> edits;
    for (std::int64_t frame = CUT_EVERY_FRAMES; frame < results.meta.duration_frames;
         frame += CUT_EVERY_FRAMES) {
        edits.push_back({frame, frame, "hard", std::nullopt});
    }
    const auto written = pipeline::write_again(config, std::move(results), std::move(edits));
    std::cout << fmt::format("{} {}\n", peak_kib(), fs::file_size(config.output_path));
    return 0;
}

struct Measure {
    long peak_kib = 0;
    std::uintmax_t aaf_bytes = 0;
};

Measure child_run(const char* self, int minutes, const fs::path& folder)
{
    const auto result =
        platform_utils::run_captured(self, {"--run", std::to_string(minutes), folder.string()});
    if (!result.succeeded())
        throw std::runtime_error(fmt::format("the {} min run failed", minutes));
    std::istringstream line(result.standard_output);
    Measure measure;
    line >> measure.peak_kib >> measure.aaf_bytes;
    return measure;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--run") return measured_run(std::stoi(args[1]), args[2]);

    std::optional<platform_utils::TemporaryFolder> temporary;
    fs::path folder;
    if (args.empty()) {
        temporary.emplace("raze_bench_size_");
        folder = temporary->path();
    } else {
        folder = args[0];
        fs::create_directories(folder);
    }
    const Measure ten = child_run(argv[0], 10, folder);
    const Measure sixty = child_run(argv[0], 60, folder);
    for (const auto& [minutes, measure] : {std::pair{10, ten}, std::pair{60, sixty}}) {
        std::cout << fmt::format("{:2} min: AAF {:.2f} MB ({} bytes), peak memory {:.1f} MiB\n",
                                 minutes, static_cast<double>(measure.aaf_bytes) / 1e6,
                                 measure.aaf_bytes, static_cast<double>(measure.peak_kib) / 1024.0);
    }
    const double growth = static_cast<double>(sixty.peak_kib - ten.peak_kib) / 1024.0;
    std::cout << fmt::format("60-minute AAF {:.2f} MB (goal under 12 MB): {}\n",
                             static_cast<double>(sixty.aaf_bytes) / 1e6,
                             sixty.aaf_bytes < 12'000'000 ? "met" : "missed");
    std::cout << fmt::format("peak 60 min - 10 min: {:+.1f} MiB (goal within 32 MiB): {}\n", growth,
                             growth <= 32.0 ? "met" : "missed");
    return 0;
}
