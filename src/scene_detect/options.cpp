/*
 * Checks a set of detector options against the table of ranges, and derives a set for another
 * sensitivity by scaling seven of the cut thresholds and copying the rest.
 */
#include "scene_detect/options.h"

#include <fmt/core.h>

#include "errors/errors.h"

namespace raze::scene_detect {

void check_options(const DetectorOptions& options)
{
    for (const OptionRange& row : DETECTOR_OPTIONS) {
        const double value =
            std::visit([&](auto field) { return static_cast<double>(options.*field); }, row.field);
        // Written as a negated in-range test so that NaN, which fails both comparisons, is
        // rejected too.
        if (!(value >= row.min && value <= row.max)) {
            throw InvalidValueError(
                fmt::format("The detector option {} is {}; it must lie between {} and {}.",
                            row.name, value, row.min, row.max));
        }
    }
}

DetectorOptions at_sensitivity(const DetectorOptions& options, double sensitivity)
{
    if (sensitivity == 1.0) return options;
    DetectorOptions eased = options;
    for (double DetectorOptions::*amount :
         {&DetectorOptions::content_threshold, &DetectorOptions::adaptive_min_score,
          &DetectorOptions::statistics_min_grid, &DetectorOptions::statistics_min_tones}) {
        eased.*amount = options.*amount / sensitivity;
    }
    for (double DetectorOptions::*ratio :
         {&DetectorOptions::content_min_ratio, &DetectorOptions::adaptive_threshold,
          &DetectorOptions::statistics_threshold}) {
        // A ratio of 1 means no change, so just the excess over 1 is scaled: at sensitivity 2 a
        // ratio of 2.5 becomes 1.75, and a plain division would give 1.25.
        eased.*ratio = 1.0 + (options.*ratio - 1.0) / sensitivity;
    }
    return eased;
}

}  // namespace raze::scene_detect
