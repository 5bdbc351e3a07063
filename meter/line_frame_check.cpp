// SPDX-License-Identifier: GPL-3.0-or-later
// What a carriage-return line may be: eleven bytes with the line feed 0x0A and nine data bytes 0x30
// to 0x3F. The receivers keep only the low digit of each byte, so 0xF9 would read as "9" and 0x3A
// pass for the line feed.
#include "meter/frame_checks.h"
#include "meter/frame_text.h"

#include <array>

namespace kx::meter {

namespace {

constexpr std::size_t kLineBytes = 11;
constexpr std::size_t kDataBytes = 9;
constexpr std::uint8_t kLineFeed = 0x0A;

bool dataByteNoDigit(const FrameBytes &bytes, const LineLayout &layout)
{
    for (std::size_t i = 0; i < kDataBytes; ++i) {
        const std::optional<std::uint8_t> byte = bytes.at(layout.firstData + i);
        if (!byte || (*byte >> 4) != 0x3)
            return true;
    }
    return false;
}

struct LineRule {
    std::string_view reason;
    bool (*breaks)(const FrameBytes &bytes, const LineLayout &layout);
};

constexpr std::array<LineRule, 3> kRules{{
    {"a line cut short", [](const FrameBytes &b, const LineLayout &) { return b.size() < kLineBytes; }},
    {"the line feed is not 0x0A",
     [](const FrameBytes &b, const LineLayout &l) { return b.at(l.lineFeed) != kLineFeed; }},
    {"a data byte outside 0x30 to 0x3F", dataByteNoDigit},
}};

} // namespace

std::optional<std::uint8_t> FrameBytes::at(std::size_t position) const
{
    if (position == 0 || position > size())
        return std::nullopt;
    return static_cast<std::uint8_t>(FrameText(high).nibble(position) << 4 | FrameText(low).nibble(position));
}

Failure checkLine(const FrameBytes &bytes, const LineLayout &layout)
{
    for (const LineRule &rule : kRules)
        if (rule.breaks(bytes, layout))
            return std::string(rule.reason);
    return std::nullopt;
}

} // namespace kx::meter
