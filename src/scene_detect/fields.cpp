#include "scene_detect/fields.h"

#include <cstdint>
#include <cstdlib>

namespace raze::scene_detect {
namespace {

// Sum of the absolute differences of every channel of two pictures of one size.
std::int64_t difference(const Picture& a, const Picture& b)
{
    std::int64_t sum = 0;
    const auto row_bytes = static_cast<std::size_t>(a.width) * 3;
    for (int y = 0; y < a.height; ++y) {
        const std::uint8_t* p = a.rgb.data() + static_cast<std::size_t>(y) * a.stride;
        const std::uint8_t* q = b.rgb.data() + static_cast<std::size_t>(y) * b.stride;
        for (std::size_t i = 0; i < row_bytes; ++i) sum += std::abs(p[i] - q[i]);
    }
    return sum;
}

}  // namespace

bool earlier_field_behind(const Picture& earlier, const Picture& later,
                          const Picture& previous_later)
{
    return difference(earlier, previous_later) < difference(earlier, later);
}

}  // namespace raze::scene_detect
