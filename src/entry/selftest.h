#pragma once

// The headless self-test: one spotting run from two environment variables,
// one result line on standard output. Creates no Qt object.
namespace raze::entry {

inline constexpr const char* SELFTEST_VARIABLE = "RUVEVOVIVIR_SELFTEST";
inline constexpr const char* SELFTEST_OUT_VARIABLE = "RUVEVOVIVIR_SELFTEST_OUT";

// Runs the job and prints "SELFTEST OK edits=N tracks=M" or "SELFTEST FAIL
// message"; returns 0 or 1. A variable that is not set at all throws
// LookupError naming it, before the run and outside the self-test's own
// failure handling.
int _selftest();

}  // namespace raze::entry
