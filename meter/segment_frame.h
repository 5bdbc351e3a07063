// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The four-digit meter's segment frame: 14 bytes at 2400 baud, each byte's high nibble its position
// 1 to E, the low nibble four LCD segments or annunciators (bit 3 first):
//   nibble 1: AC, DC, AUTO, RS232C
//   nibbles 2 to 9: per digit k, nibble 2k: point before digit k (sign for k = 1), e, f, a;
//                   nibble 2k+1: d, c, g, b
//   nibble 10: micro, nano, kilo, diode      nibble 11: milli, percent, mega, beeper
//   nibble 12: farad, ohm, Rec, HOLD         nibble 13: ampere, volt, hertz, low battery
//   nibble 14: -, -, -, degrees Celsius
// The receivers hand it over as LastFrame, the 14 low nibbles as hex digits.

#include "meter/frame_text.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kx::meter {

// One bit of the frame: its nibble (1 to 14) and its place in it (3 to 0).
struct SegmentBit {
    std::uint8_t nibble;
    std::uint8_t bit;
};

inline constexpr SegmentBit kSegAC{1, 3}, kSegDC{1, 2}, kSegAuto{1, 1}, kSegRS232C{1, 0};
inline constexpr SegmentBit kSegMinus{2, 3};
inline constexpr std::array<SegmentBit, 3> kSegPoints{{{4, 3}, {6, 3}, {8, 3}}}; // after digits 1 to 3
inline constexpr SegmentBit kSegMicro{10, 3}, kSegNano{10, 2}, kSegKilo{10, 1}, kSegDiode{10, 0};
inline constexpr SegmentBit kSegMilli{11, 3}, kSegPercent{11, 2}, kSegMega{11, 1}, kSegBeeper{11, 0};
inline constexpr SegmentBit kSegFarad{12, 3}, kSegOhm{12, 2}, kSegRec{12, 1}, kSegHold{12, 0};
inline constexpr SegmentBit kSegAmpere{13, 3}, kSegVolt{13, 2}, kSegHertz{13, 1}, kSegLowBattery{13, 0};
inline constexpr SegmentBit kSegCelsius{14, 0};

// A digit's seven segments in the order d c g b e f a, bit 6 first; 0 is a digit with every
// segment off.
using SegmentPattern = std::uint8_t;
inline constexpr SegmentPattern kBlankDigit = 0;

// The frame's nibbles read from LastFrame's digits; a digit beyond its end reads as 0.
class SegmentNibbles {
public:
    explicit SegmentNibbles(std::string_view lastFrame)
    {
        const FrameText frame(lastFrame);
        for (std::size_t i = 1; i <= 14; ++i)
            m_nibble[i] = frame.nibble(i);
    }

    bool operator[](SegmentBit b) const { return ((m_nibble[b.nibble] >> b.bit) & 1) != 0; }

    // Digit K's segments, K from 1 (left) to 4: nibble 2K+1 bits 3 to 0, then nibble 2K bits 2 to 0.
    SegmentPattern pattern(std::size_t k) const
    {
        return static_cast<SegmentPattern>((m_nibble[2 * k + 1] << 3) | (m_nibble[2 * k] & 0x7));
    }

private:
    std::array<std::uint8_t, 15> m_nibble{};
};

// The glyph of a digit's segments: "0" to "9", "@" for the letter L of an overload, which the meter
// shows in the third digit only, or 0 (a blank digit) for any other pattern.
char segmentGlyph(SegmentPattern pattern, bool overloadPlace);

// Whether the meter draws PATTERN in some digit: one of the ten digits or the letter L.
bool isMeterGlyph(SegmentPattern pattern);

} // namespace kx::meter
