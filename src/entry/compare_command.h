#pragma once

#include <iosfwd>
#include <string>

#include "entry/command_line.h"

// `raze-dudodov compare`: one comparison of two versions of a cut.
namespace raze::entry {

// The results as JSON: {"segments": [{"new_start", "new_end", "old_start"
// (null for new material)}, …], "dropped": [{"old_start", "old_end"}, …]},
// frames from each picture's first frame, ends exclusive.
std::string compare_json(const pipeline::CompareResults& results);

// Runs the comparison. Writes progress (unless quiet; a bar when `terminal`)
// and a failure to `err`; to `out` the change list and the files written
// (unless quiet), or with json the JSON object alone. Returns 0 on success,
// 1 on failure.
int run_compare_command(const CompareRequest& request, bool terminal, std::ostream& out,
                        std::ostream& err);

}  // namespace raze::entry
