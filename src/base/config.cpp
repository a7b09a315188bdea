/*
 * Words an overlap size for display, with zero worded separately.
 */
#include "base/config.h"

namespace raze::base {

std::string overlap_label(int n)
{
    if (n == 0) {
        return "0 frames \u2014 edit points only";
    }
    return std::to_string(n) + " frame" + (n > 1 ? "s" : "");
}

}  // namespace raze::base
