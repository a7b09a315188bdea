#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/rational.h"

// Every fixed value of the program. Nothing here is read at run time.
namespace raze::base {

inline constexpr int SAMPLE_RATE = 48000;
inline constexpr int BIT_DEPTH = 24;
inline constexpr int MASTER_CHANNELS = 1;

// Lower case with the leading dot; callers lower-case an extension first.
inline const std::set<std::string> SUPPORTED_VIDEO_EXTS{".mov", ".mp4", ".mxf"};

inline constexpr std::array<int, 7> OVERLAP_CHOICES{0, 1, 2, 3, 4, 5, 6};
inline const std::vector<int> DEFAULT_OVERLAPS{2};

// Ordered tables: the order is part of the data (first-match scans and the
// window's frame-rate list walk them front to back).
// The high rates come after "30", so that every first-match scan finds for
// the lower rates what it found before they were added.
inline constexpr std::array<std::pair<std::string_view, Rational>, 12> FPS_RATES{{
    {"15", {15, 1}},
    {"23.976", {24000, 1001}},
    {"24", {24, 1}},
    {"25", {25, 1}},
    {"29.97 NDF", {30000, 1001}},
    {"29.97 DF", {30000, 1001}},
    {"30", {30, 1}},
    {"48", {48, 1}},
    {"50", {50, 1}},
    {"59.94 NDF", {60000, 1001}},
    {"59.94 DF", {60000, 1001}},
    {"60", {60, 1}},
}};

inline constexpr std::array<std::pair<std::string_view, int>, 12> FPS_NOMINAL{{
    {"15", 15},
    {"23.976", 24},
    {"24", 24},
    {"25", 25},
    {"29.97 NDF", 30},
    {"29.97 DF", 30},
    {"30", 30},
    {"48", 48},
    {"50", 50},
    {"59.94 NDF", 60},
    {"59.94 DF", 60},
    {"60", 60},
}};

inline constexpr double CONTENT_DETECTOR_THRESHOLD = 27.0;

inline constexpr std::string_view APP_NAME = "Raze Dudodov";
inline constexpr std::string_view COMPANY_NAME = "Quarnis Audio LLC";

// Text of the check box for an overlap size: "2 frames", "1 frame", and the
// fixed text for 0.
std::string overlap_label(int n);

}  // namespace raze::base
