// write_aaf for a one-hour picture at "23.976" with 500 hard cuts and all
// seven overlap sizes, against a plain sequential write of as many bytes as
// the AAF file has, to the same folder in the same run. Prints both times,
// their ratio, and the peak resident memory (bench_aaf_size measures memory
// against the picture's length).
//   bench_aaf_write [folder = the system's temporary folder] [runs = 3]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "aaf/builder.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double plain_write(const std::filesystem::path& path, std::uintmax_t bytes)
{
    const std::string chunk(1 << 20, '\x01');
    const auto start = Clock::now();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::uintmax_t left = bytes; left > 0;) {
        const auto size = std::min<std::uintmax_t>(left, chunk.size());
        out.write(chunk.data(), static_cast<std::streamsize>(size));
        left -= size;
    }
    out.close();
    return seconds_since(start);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    const int runs = argc > 2 ? std::stoi(argv[2]) : 3;
    const auto aaf_path = folder / "raze_bench_guide.aaf";
    const auto plain_path = folder / "raze_bench_plain.bin";

    // One hour at 24000/1001 frames per second: 86314 frames of 2002 samples.
    raze::base::VideoMeta meta;
    meta.fps_string = "23.976";
    meta.fps_rational = {24000, 1001};
    meta.duration_frames = 86314;
    meta.total_samples = meta.duration_frames * 2002;
    std::vector<raze::base::Edit> edits;
    for (std::int64_t i = 1; i <= 500; ++i) {
        const std::int64_t frame = i * meta.duration_frames / 501;
        edits.push_back({frame, frame, "hard", std::nullopt});
    }
    const std::vector<int> sizes{0, 1, 2, 3, 4, 5, 6};

    std::vector<double> guide, plain;
    std::uintmax_t aaf_bytes = 0;
    // Each side goes first equally often and the best run of each counts:
    // the writeback of an earlier run slows whichever write comes next.
    for (int run = 0; run < 2 * runs; ++run) {
        const bool guide_first = run % 2 == 0;
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == guide_first) {
                const auto start = Clock::now();
                raze::aaf::write_aaf(aaf_path.string(), meta, edits, sizes, "Bench Silence");
                guide.push_back(seconds_since(start));
                aaf_bytes = std::filesystem::file_size(aaf_path);
                std::filesystem::remove(aaf_path);
            } else if (aaf_bytes > 0) {
                plain.push_back(plain_write(plain_path, aaf_bytes));
                std::filesystem::remove(plain_path);
            }
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peak_bytes = 1024.0 * static_cast<double>(usage.ru_maxrss);  // KiB on Linux

    const double g = *std::min_element(guide.begin(), guide.end());
    const double p = *std::min_element(plain.begin(), plain.end());
    const double mib = 1024.0 * 1024.0;
    std::printf("AAF file: %.1f MiB\n", static_cast<double>(aaf_bytes) / mib);
    std::printf("write_aaf:              %.3f s\n", g);
    std::printf("plain sequential write: %.3f s (%.0f MiB/s)\n", p,
                static_cast<double>(aaf_bytes) / mib / p);
    std::printf("ratio write_aaf/plain:  %.2f (goal 1.5 or less)\n", g / p);
    std::printf("peak resident memory:   %.1f MiB\n", peak_bytes / mib);
    return 0;
}
