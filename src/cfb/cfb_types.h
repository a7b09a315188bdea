#pragma once

#include <array>
#include <cstdint>

// Values that both the compound-file writer and its users need.
namespace raze::cfb {

// A class identifier with its 16 bytes exactly as they are stored on disk.
using Clsid = std::array<std::uint8_t, 16>;

// Streams shorter than this go to the mini stream ([MS-CFB] 2.2, version 4).
inline constexpr std::uint32_t MINI_STREAM_CUTOFF = 4096;

}  // namespace raze::cfb
