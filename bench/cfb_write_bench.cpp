// Throughput of a large compound-file stream against a plain sequential write
// of the same bytes, measured in the same run. Prints both and their ratio.
//   bench_cfb_write [MiB = 1024] [folder = the system's temporary folder]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cfb/compound_file_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double plain_write(const std::filesystem::path& path, const std::string& chunk, int chunks)
{
    const auto start = Clock::now();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < chunks; ++i) {
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    out.close();
    return seconds_since(start);
}

double compound_write(const std::filesystem::path& path, const std::string& chunk, int chunks)
{
    const auto start = Clock::now();
    raze::cfb::CompoundFileWriter writer(path, {});
    auto& sink = writer.begin_stream(writer.add_storage(writer.root(), "Essence"), "Data-2702");
    for (int i = 0; i < chunks; ++i) {
        sink.write(chunk);
    }
    writer.end_stream();
    writer.close();
    return seconds_since(start);
}

double best(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv)
{
    const int mib = argc > 1 ? std::stoi(argv[1]) : 1024;
    const std::filesystem::path folder =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
    // One path for both sides: the file system need not treat two names alike.
    const auto path = folder / "raze_bench_write.bin";
    // The 1 MiB blocks an essence import copies; the content does not matter.
    const std::string chunk(1 << 20, '\x01');

    std::vector<double> plain, compound;
    // Each side goes first equally often, and the best run of each counts:
    // the page cache's writeback of earlier runs slows whichever write
    // comes next, and other processes share the disk.
    for (int run = 0; run < 6; ++run) {
        for (int side = 0; side < 2; ++side) {
            if ((run + side) % 2 == 0) {
                plain.push_back(plain_write(path, chunk, mib));
                std::filesystem::remove(path);
            } else {
                compound.push_back(compound_write(path, chunk, mib));
                std::filesystem::remove(path);
            }
        }
    }
    const double p = best(plain);
    const double c = best(compound);
    std::printf("plain sequential write: %d MiB in %.3f s (%.0f MiB/s)\n", mib, p, mib / p);
    std::printf("compound-file stream:   %d MiB in %.3f s (%.0f MiB/s)\n", mib, c, mib / c);
    std::printf("ratio compound/plain:   %.2f\n", c / p);
    return 0;
}
