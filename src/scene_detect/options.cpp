#include "scene_detect/options.h"

#include <fmt/core.h>

#include "errors/errors.h"

namespace raze::scene_detect {

void check_options(const DetectorOptions& options)
{
    for (const OptionRange& row : DETECTOR_OPTIONS) {
        const double value =
            std::visit([&](auto field) { return static_cast<double>(options.*field); }, row.field);
        if (!(value >= row.min && value <= row.max)) {
            throw InvalidValueError(
                fmt::format("The detector option {} is {}; it must lie between {} and {}.",
                            row.name, value, row.min, row.max));
        }
    }
}

}  // namespace raze::scene_detect
