// SPDX-License-Identifier: GPL-3.0-or-later
// What a segment frame may show: every digit one the meter draws or blank, no blank digit between
// two shown ones, at most one decimal point, one unit and one prefix, and no prefix to percent.
#include "meter/frame_checks.h"
#include "meter/segment_frame.h"

#include <algorithm>
#include <array>
#include <span>

namespace kx::meter {

namespace {

// Percent stands alone on the meter's LCD, as the units do. Degrees are left out: the decoder lets
// hertz win over them.
constexpr std::array<SegmentBit, 6> kUnits{kSegVolt, kSegAmpere, kSegOhm, kSegFarad, kSegHertz, kSegPercent};
constexpr std::array<SegmentBit, 5> kPrefixes{kSegNano, kSegMicro, kSegMilli, kSegKilo, kSegMega};

std::size_t lit(const SegmentNibbles &frame, std::span<const SegmentBit> bits)
{
    return static_cast<std::size_t>(std::count_if(bits.begin(), bits.end(), [&](SegmentBit b) { return frame[b]; }));
}

bool digitNoMeterDraws(const SegmentNibbles &frame)
{
    for (std::size_t k = 1; k <= 4; ++k)
        if (frame.pattern(k) != kBlankDigit && !isMeterGlyph(frame.pattern(k)))
            return true;
    return false;
}

// Blank digits lead (the overload " 0L ") or trail, never stand inside a number.
bool blankBetweenDigits(const SegmentNibbles &frame)
{
    std::size_t first = 0, last = 0;
    for (std::size_t k = 1; k <= 4; ++k)
        if (frame.pattern(k) != kBlankDigit) {
            first = first ? first : k;
            last = k;
        }
    for (std::size_t k = first + 1; k < last; ++k)
        if (frame.pattern(k) == kBlankDigit)
            return true;
    return false;
}

struct SegmentRule {
    std::string_view reason;
    bool (*breaks)(const SegmentNibbles &frame);
};

// Percent takes no prefix on the meter's LCD.
bool prefixBesidePercent(const SegmentNibbles &frame) { return frame[kSegPercent] && lit(frame, kPrefixes) > 0; }

constexpr std::array<SegmentRule, 6> kRules{{
    {"segments that form no digit", digitNoMeterDraws},
    {"a blank digit between digits", blankBetweenDigits},
    {"more than one decimal point", [](const SegmentNibbles &f) { return lit(f, kSegPoints) > 1; }},
    {"more than one unit", [](const SegmentNibbles &f) { return lit(f, kUnits) > 1; }},
    {"more than one unit prefix", [](const SegmentNibbles &f) { return lit(f, kPrefixes) > 1; }},
    {"a prefix beside percent", prefixBesidePercent},
}};

} // namespace

Failure checkSegmentFrame(std::string_view lastFrame)
{
    const SegmentNibbles frame(lastFrame);
    for (const SegmentRule &rule : kRules)
        if (rule.breaks(frame))
            return std::string(rule.reason);
    return std::nullopt;
}

} // namespace kx::meter
