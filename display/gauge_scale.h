// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/gauge_geometry.h"

#include <string_view>
#include <vector>

namespace kx::display {

enum class ScaleColour : std::uint8_t { Black, Red, White };

// A major mark: an ellipse in the box from `at` to `at` + (2, 2), drawn with a 2-pixel pen.
struct ScaleMark {
    GaugePoint at;
    ScaleColour colour;
    friend bool operator==(const ScaleMark &, const ScaleMark &) = default;
};

// A label in the default font, black on white, its top-left corner at `topLeft`.
struct ScaleLabel {
    GaugePoint topLeft;
    std::string_view text;
    friend bool operator==(const ScaleLabel &, const ScaleLabel &) = default;
};

// A fine dot: an ellipse in the box from `at` to `at` + (2, 2), drawn with a 4-pixel pen; red where
// the reading it stands for lies beyond an active limit.
struct ScaleDot {
    GaugePoint at;
    bool red;
    friend bool operator==(const ScaleDot &, const ScaleDot &) = default;
};

struct ScalePlan {
    std::vector<ScaleMark> marks;
    std::vector<ScaleLabel> labels;
    std::vector<ScaleDot> dots;
    friend bool operator==(const ScalePlan &, const ScalePlan &) = default;
};

// Everything `KDsetup` draws, for the given arc and inputs.
ScalePlan planScale(const GaugeGeometry &geometry, const GaugeInputs &inputs);

} // namespace kx::display
