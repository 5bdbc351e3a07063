// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/sim/frames.h"

#include "tools/common/tool_text.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>

namespace kx::sim {
namespace {

// One reading of a sweep: a magnitude in counts, its sign, or the overload glyph.
struct Reading {
    int counts;
    bool negative;
    bool overload;
};

// Builds the readings to try on one station: zero, a middle value, the top count, then the same
// magnitudes negated when the station is signed, then overload and negative overload. At full
// scale 4000 a signed station gets 7 readings (0, 1234, 3999, -1234, -3999, overload, negative
// overload) and an unsigned one gets 4; the five-digit family uses 12345 as its middle value.
std::vector<Reading> sweep(int fullScale, bool signedValues)
{
    const int middle = fullScale == 4000 ? 1234 : 12345;
    std::vector<Reading> readings = {{0, false, false}, {middle, false, false}, {fullScale - 1, false, false}};
    if (signedValues)
        readings.insert(readings.end(), {{middle, true, false}, {fullScale - 1, true, false}});
    readings.push_back({0, false, true});
    if (signedValues)
        readings.push_back({0, true, true});
    return readings;
}

std::string zeroPadded(int value, std::size_t width)
{
    std::string text = std::to_string(value);
    // Left-pads with zeros: 42 at width 4 gives "0042".
    return std::string(width - text.size(), '0') + text;
}

// The text of a display with a point after digit `pointAfter` (1-based; 0 for none), blanks
// left out, the overload glyph written "L".
std::string displayOf(bool negative, std::string_view digits, int pointAfter)
{
    std::string text = negative ? "-" : "";
    // The point follows its position even when the digit there is a blank and so is left out:
    // "0123" with pointAfter 1 gives "0.123", and " 0L " with pointAfter 2 gives "0.L".
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (digits[i] != ' ')
            text += digits[i];
        if (static_cast<int>(i) + 1 == pointAfter)
            text += '.';
    }
    return text;
}

// ---- Segment frames: 14 bytes, high nibble 1 to E its position; 56 bits B1..B56 of the LCD, bit 3
// of nibble 1 first. Nibble 1 AC DC AUTO RS232; 2-9 sign, points and the segments of four digits;
// 10 micro nano kilo diode; 11 milli percent mega beeper; 12 farad ohm REC HOLD; 13 ampere volt
// hertz battery; 14 - - - Celsius.

enum SegmentBit {
    // Each value is a bit number n in B1..B56; it lands in nibble (n + 3) / 4, so MINUS = 5 is the
    // first, most significant bit of nibble 2.
    AC = 1, DC = 2, AUTO = 3, MINUS = 5,
    MICRO = 37, NANO = 38, KILO = 39, MILLI = 41, PERCENT = 42, MEGA = 43,
    FARAD = 45, OHM = 46, AMPERE = 49, VOLT = 50, HERTZ = 51, CELSIUS = 56,
};

// Segments of one digit in the order d c g b e f a.
const char *segmentPattern(char digit)
{
    // Indexed by digit value; each string gives the seven segment states in the order named above.
    static constexpr std::array<const char *, 10> kDigits = {
        "1101111", "0101000", "1011101", "1111001", "0111010",
        "1110011", "1110111", "0101001", "1111111", "1111011",
    };
    if (digit >= '0' && digit <= '9')
        return kDigits[static_cast<std::size_t>(digit - '0')];
    // 'L' has its own pattern, and any other character, such as a blank, lights no segment.
    return digit == 'L' ? "1000110" : "0000000";
}

struct SegmentStation {
    std::vector<int> bits;
    int pointAfter;
    const char *unit;
    bool signedValues;
};

Frame segmentFrame(const SegmentStation &station, const Reading &reading)
{
    // One slot more than the bits, so that bit numbers index the array directly.
    std::array<bool, 57> b{}; // b[1..56]
    for (int bit : station.bits)
        b[static_cast<std::size_t>(bit)] = true;
    b[MINUS] = reading.negative;
    const std::string digits = reading.overload ? " 0L " : zeroPadded(reading.counts, 4);
    // Decimal points sit between digit groups at bits 13, 21 and 29, after digits 1, 2 and 3.
    if (station.pointAfter > 0)
        b[static_cast<std::size_t>(8 * station.pointAfter + 5)] = true;
    for (int k = 1; k <= 4; ++k) {
        const char *p = segmentPattern(digits[static_cast<std::size_t>(k - 1)]);
        // Digit k covers bits 8k-2 to 8k+4 and skips the point bit between groups; for k = 1,
        // segment d goes to bit 9, c to 10, g to 11, b to 12, e to 6, f to 7 and a to 8. These
        // writes come after the station's bits, but no annunciator falls in these ranges.
        const int at[7] = {8 * k + 1, 8 * k + 2, 8 * k + 3, 8 * k + 4, 8 * k - 2, 8 * k - 1, 8 * k};
        for (int s = 0; s < 7; ++s)
            b[static_cast<std::size_t>(at[s])] = p[s] == '1';
    }
    Frame frame;
    // Byte i carries its position 1 to 14 in the high nibble and bits 4i-3 to 4i in the low
    // nibble, lowest-numbered bit first; lastFrame is the same 14 nibbles as hex digits.
    for (int i = 1; i <= 14; ++i) {
        int nibble = 0;
        for (int j = 0; j < 4; ++j)
            nibble = nibble * 2 + (b[static_cast<std::size_t>(4 * i - 3 + j)] ? 1 : 0);
        frame.bytes += static_cast<char>(i << 4 | nibble);
        frame.lastFrame += tools::kHexDigits[nibble];
    }
    frame.displayText = displayOf(reading.negative, digits, station.pointAfter);
    frame.unitText = station.unit;
    return frame;
}

const std::vector<SegmentStation> &segmentStations()
{
    // Each entry holds the annunciator bits, the point position, the unit text the frame should
    // decode to, and whether the sweep includes negatives.
    static const std::vector<SegmentStation> stations = {
        {{DC, AUTO, VOLT}, 1, "V", true},
        {{DC, AUTO, MILLI, VOLT}, 3, "mV", true},
        {{AC, AUTO, VOLT}, 2, "V", false},
        {{AUTO, OHM}, 3, "*", false},
        {{AUTO, KILO, OHM}, 1, "k*", false},
        {{AUTO, MEGA, OHM}, 2, "M*", false},
        {{DC, AUTO, MICRO, AMPERE}, 3, "uA", true},
        {{DC, MILLI, AMPERE}, 2, "mA", true},
        {{AUTO, NANO, FARAD}, 2, "nF", false},
        {{AUTO, KILO, HERTZ}, 1, "kHz", false},
        {{PERCENT}, 3, "%", false},
        {{CELSIUS}, 0, "#", true},
    };
    return stations;
}

// ---- Carriage-return lines: nine data bytes 0x30 + digit, then CR LF; the receiver keeps the low
// digit of each byte. The LF closes the line for the receiver of the next one.

std::string lineBytes(std::string_view nineDigits)
{
    std::string bytes;
    for (char c : nineDigits)
        bytes += static_cast<char>(0x30 | tools::hexDigitValue(c));
    return bytes + "\r\n";
}

// Four-digit family: range, d1..d4, function, status (8 selector, 4 minus, 2 battery, 1 overload),
// option 1, option 2 (8 DC, 4 AC, 2 auto ranging, 1 RS-232 signs dark).
struct LineStation {
    char range;
    char function;
    int status;
    char option2;
    int pointAfter;
    const char *unit;
    bool signedValues;
};

Frame lineFrame(const LineStation &station, const Reading &reading)
{
    const std::string digits = zeroPadded(reading.counts, 4);
    // The station's own status bits are combined with minus (4) and overload (1); the station with
    // status 8, when negative, sends 'C'. An overload still sends its counts, here 0.
    const int status = station.status | (reading.negative ? 4 : 0) | (reading.overload ? 1 : 0);
    // Nine characters: range, four digits, function, status, a fixed '0' for option 1, and option
    // 2; lastFrame wraps them in 'A' and 'D'.
    const std::string data = std::string(1, station.range) + digits + station.function + tools::kHexDigits[status] + '0'
                             + station.option2;
    Frame frame{lineBytes(data), "A" + data + "D", {}, station.unit};
    // The overload display has three characters, with a blank first, so the point lands where it
    // would among four digits.
    frame.displayText = reading.overload
                            ? displayOf(reading.negative, " 0L", station.pointAfter)
                            : displayOf(reading.negative, digits, station.pointAfter);
    return frame;
}

const std::vector<LineStation> &lineStations()
{
    static const std::vector<LineStation> stations = {
        {'1', 'B', 0, 'A', 1, "V", true},
        {'0', 'B', 0, 'A', 3, "mV", true},
        {'4', 'B', 0, '6', 0, "V", false},
        {'0', '3', 0, '2', 3, "*", false},
        {'1', '3', 0, '2', 1, "k*", false},
        {'4', '3', 0, '2', 1, "M*", false},
        {'0', 'D', 0, 'A', 3, "uA", true},
        {'1', '9', 0, '8', 3, "mA", true},
        {'0', 'F', 0, '8', 2, "A", true},
        {'1', '2', 0, '2', 2, "kHz", false},
        {'3', '6', 0, '2', 1, "uF", false},
        {'0', '4', 8, '0', 0, "#", true},
        {'0', '1', 0, '0', 1, ")", false},
        {'0', '5', 0, '0', 3, "&", false},
    };
    return stations;
}

// Five-digit family: d0..d4 ("A" in d0 marks an overload), range, function, coupling (1 AC,
// 3 AC+DC), status (4 minus, 1 or 2 auto ranging).
struct FiveDigitStation {
    char range;
    char function;
    char coupling;
    int pointIndex; // point after d0..d3 for 0..3, -1 for none
    const char *unit;
    bool signedValues;
};

Frame fiveDigitFrame(const FiveDigitStation &station, const Reading &reading)
{
    const std::string digits = reading.overload ? "A0000" : zeroPadded(reading.counts, 5);
    // Bit 1 (auto ranging) is always set; the five-digit family marks an overload in the digits,
    // not in the status.
    const int status = 1 | (reading.negative ? 4 : 0);
    const std::string data = digits + station.range + station.function + station.coupling + tools::kHexDigits[status];
    Frame frame{lineBytes(data), data + "DA", {}, station.unit};
    // Converts from 0-based to displayOf's 1-based position: -1 becomes 0, meaning no point.
    const int pointAfter = station.pointIndex + 1;
    frame.displayText = reading.overload ? displayOf(reading.negative, "  0L", pointAfter)
                                         : displayOf(reading.negative, digits, pointAfter);
    return frame;
}

const std::vector<FiveDigitStation> &fiveDigitStations()
{
    static const std::vector<FiveDigitStation> stations = {
        {'2', '1', '0', 1, "V", true},
        {'1', '1', '1', 0, "V", false},
        {'0', '3', '0', 2, "mV", true},
        {'1', '4', '0', 2, "*", false},
        {'2', '4', '0', 0, "k*", false},
        {'5', '4', '0', 0, "M*", false},
        {'3', '5', '0', 0, "uF", false},
        {'0', '7', '0', 2, "uA", true},
        {'1', '8', '3', 2, "mA", true},
        {'0', '9', '0', 1, "A", true},
        {'3', 'C', '0', 1, "kHz", false},
        {'0', '6', '0', 3, "#", true},
        {'0', 'D', '0', 3, "?", true},
        {'0', 'B', '0', 0, "V", false},
        {'0', 'F', '0', 2, "%", false},
    };
    return stations;
}

// Yields every station's sweep in turn, station by station, so the frame count is the sum of the
// sweep lengths.
template <class Station, class Make>
std::vector<Frame> sweepStations(const std::vector<Station> &stations, int fullScale, Make make)
{
    std::vector<Frame> frames;
    for (const Station &station : stations)
        for (const Reading &reading : sweep(fullScale, station.signedValues))
            frames.push_back(make(station, reading));
    return frames;
}

// Frames a meter sends on one station before the user turns the dial.
constexpr int kReadingsPerStation = 200;

// A random walk that is repeatable for a given seed. Stations are visited round-robin, each for up
// to 200 readings, and the walk steps by at most fullScale/50 (80 at 4000), clamped to the
// station's range. About one reading in 100 is an overload, and each frame is sent once or twice,
// like a meter repeating itself. Exactly COUNT frames come back; a COUNT of 0 gives none.
template <class Station, class Make>
std::vector<Frame> driftStations(const std::vector<Station> &stations, int fullScale, std::size_t count,
                                 std::uint32_t seed, Make make)
{
    std::mt19937 random(seed);
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    std::vector<Frame> frames;
    frames.reserve(count);
    for (std::size_t s = 0; frames.size() < count; s = (s + 1) % stations.size()) {
        const Station &station = stations[s];
        // A signed station ranges from 1 - fullScale to fullScale - 1, so -3999 to 3999 at 4000.
        const int lowest = station.signedValues ? 1 - fullScale : 0;
        int value = uniform(lowest, fullScale - 1);
        for (int i = 0; i < kReadingsPerStation && frames.size() < count; ++i) {
            value = std::clamp(value + uniform(-fullScale / 50, fullScale / 50), lowest, fullScale - 1);
            const Frame frame = make(station, Reading{std::abs(value), value < 0, uniform(0, 99) == 0});
            // Repeats count toward COUNT, so the last frame may come just once.
            for (int repeat = uniform(1, 2); repeat > 0 && frames.size() < count; --repeat)
                frames.push_back(frame);
        }
    }
    return frames;
}

// GO run on the stations of FAMILY's meter, its full scale and the maker of its frames.
template <class Go>
std::vector<Frame> withStations(Family family, Go go)
{
    // The segment and line families count to 4000, and the five-digit family to 40000.
    switch (family) {
    case Family::Segment:
        return go(segmentStations(), 4000, segmentFrame);
    case Family::Line:
        return go(lineStations(), 4000, lineFrame);
    case Family::FiveDigit:
        return go(fiveDigitStations(), 40000, fiveDigitFrame);
    }
    return {};
}

} // namespace

std::optional<Family> familyFromName(std::string_view name)
{
    if (name == "segment")
        return Family::Segment;
    if (name == "line")
        return Family::Line;
    if (name == "five-digit")
        return Family::FiveDigit;
    return std::nullopt;
}

// Hex digits of either case are accepted and written in upper case; any other character rejects
// the input. A segment frame needs exactly 14 digits. A line frame takes 9 digits, or 11 wrapped
// in A…D. A five-digit frame takes 9 digits, or 11 ending in DA. Display and unit are left empty.
std::optional<Frame> frameFromDigits(Family family, std::string_view digits)
{
    std::string upper;
    for (char c : digits) {
        const int v = tools::hexDigitValue(c);
        if (v < 0)
            return std::nullopt;
        upper += tools::kHexDigits[v];
    }
    switch (family) {
    case Family::Segment: {
        if (upper.size() != 14)
            return std::nullopt;
        Frame frame{{}, upper, {}, {}};
        // As in segmentFrame: the position 1 to 14 goes in the high nibble, and the digit in the
        // low nibble.
        for (int i = 0; i < 14; ++i)
            frame.bytes += static_cast<char>((i + 1) << 4 | tools::hexDigitValue(upper[static_cast<std::size_t>(i)]));
        return frame;
    }
    case Family::Line:
        if (upper.size() == 11 && upper.front() == 'A' && upper.back() == 'D')
            upper = upper.substr(1, 9);
        if (upper.size() != 9)
            return std::nullopt;
        return Frame{lineBytes(upper), "A" + upper + "D", {}, {}};
    case Family::FiveDigit:
        if (upper.size() == 11 && upper.ends_with("DA"))
            upper.resize(9);
        if (upper.size() != 9)
            return std::nullopt;
        return Frame{lineBytes(upper), upper + "DA", {}, {}};
    }
    return std::nullopt;
}

std::vector<Frame> builtInScenario(Family family)
{
    // Every station of the family, each with its full sweep.
    std::vector<Frame> frames = withStations(family, [](const auto &stations, int fullScale, auto make) {
        return sweepStations(stations, fullScale, make);
    });
    // The marker digit "B" shows all five digits as zeros.
    if (family == Family::FiveDigit)
        frames.push_back(Frame{lineBytes("123B52101"), "123B52101DA", "00.000", "V"});
    return frames;
}

std::vector<Frame> driftingScenario(Family family, std::size_t count, std::uint32_t seed)
{
    // Each call of the same family, count and seed gives the same frames.
    return withStations(family, [&](const auto &stations, int fullScale, auto make) {
        return driftStations(stations, fullScale, count, seed, make);
    });
}

} // namespace kx::sim
