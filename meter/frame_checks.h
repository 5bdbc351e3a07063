// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "meter/failure.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kx::meter {

// A frame that has its family's shape is checked before it is decoded. Line noise can keep the shape
// while it changes what the frame says; a frame that no meter can send is refused, and the reason is
// its failure, counted like a frame that fails conversion. A refused frame reaches no decoder, so it
// changes nothing else: not the LCD, the reading, MIN/MAX, the alarm, the log or the chart, and not
// the link icon or its watchdog either, which stand for readings arriving, as with a frame of the
// wrong shape.

// The segment frame in LASTFRAME (its 14 nibbles as hex digits).
Failure checkSegmentFrame(std::string_view lastFrame);

// A frame's bytes as they were gathered: the high and the low hex digit of each, in order.
struct FrameBytes {
    std::string_view high;
    std::string_view low;

    std::size_t size() const { return std::min(high.size(), low.size()); }
    // The byte at POSITION, counted from 1; nothing beyond the end.
    std::optional<std::uint8_t> at(std::size_t position) const;
};

// Where a carriage-return line's bytes stand among the gathered ones, counted from 1.
struct LineLayout {
    std::size_t lineFeed;
    std::size_t firstData; // the first of nine
};
// A serial receiver's line runs from the line feed that ended the line before it to its carriage
// return; the USB adapter's run of bytes holds the line as the meter sends it, line feed last.
inline constexpr LineLayout kSerialLine{1, 2};
inline constexpr LineLayout kUsbLine{11, 1};

// The carriage-return line (four- or five-digit family) in BYTES.
Failure checkLine(const FrameBytes &bytes, const LineLayout &layout);

} // namespace kx::meter
