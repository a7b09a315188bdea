#pragma once

#include <string>
#include <vector>

// Starting child processes by program name and argument list, never through
// a shell, so no argument can change what runs.
namespace raze::platform_utils {

struct ProcessResult {
    int exit_code = 0;       // meaningful only when !signalled
    bool signalled = false;  // ended by a signal (POSIX)
    std::string standard_output;
    bool succeeded() const { return !signalled && exit_code == 0; }
};

// Runs `program`, looked up on the executable search path, with `args`, waits
// for it without a time limit and returns its whole standard output. Standard
// error is discarded. Throws IoError when the program cannot be started.
ProcessResult run_captured(const std::string& program, const std::vector<std::string>& args);

// Starts `program` with `args` and the caller's standard streams, without
// waiting. The child is reaped in the background, so no zombie is left.
// Returns false when the program cannot be started.
bool spawn_detached(const std::string& program, const std::vector<std::string>& args);

}  // namespace raze::platform_utils
