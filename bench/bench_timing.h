#pragma once

#include <chrono>
#include <ctime>

// Wall-clock and processor time (all threads) of one run, for the benchmarks.
namespace raze::bench {

struct Timing {
    double wall = 0.0;  // seconds
    double cpu = 0.0;   // seconds, summed over the process's threads
};

template <typename Run> Timing timed(Run run)
{
    const auto wall = std::chrono::steady_clock::now();
    const std::clock_t cpu = std::clock();
    run();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(),
            static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC};
}

}  // namespace raze::bench
