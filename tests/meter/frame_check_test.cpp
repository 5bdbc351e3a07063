// SPDX-License-Identifier: GPL-3.0-or-later
// Frames that keep their family's shape but that no meter can send: each is refused with its reason
// and changes nothing else, on the serial line and through the USB adapter; the frames a meter does
// send pass the checks.
#include "meter/frame_checks.h"
#include "meter/segment_frame.h"
#include "meter/usb_report_handlers.h"
#include "meter_rig.h"

#include <gtest/gtest.h>

namespace kx::meter::test {
namespace {

using F = ProfileFlag;

// A segment-frame profile and a line profile whose lines decode through the carriage-return
// decoder.
const ProfileFlags kSegment{F::IFKX38A};
const ProfileFlags kLine{F::IFKX52B};

// -1.234 V DC AUTO, and 1234 V read by the line receivers.
const Segments kGood{.glyphs = "1234", .minus = true, .point = 1, .n1 = 6, .n13 = 4};
// The data digits of A20123B00AD; line() wraps them in the line feed, one 0x3? byte per digit, and
// the carriage return.
const std::string_view kGoodLine = "20123B00A";

// Sets extra annunciator bits in a segment frame; SegmentBit numbers nibbles from 1, so it indexes
// nibble - 1. For example, nibble value 4 with bit 1 becomes 4 | 2 = 6.
std::string with(Segments frame, std::initializer_list<SegmentBit> bits)
{
    std::string text = nibbles(frame);
    for (SegmentBit b : bits) {
        char &digit = text[b.nibble - 1u];
        // hexValue reads only '0' to '9' and uppercase 'A' to 'F', which is all this table
        // produces.
        digit = "0123456789ABCDEF"[hexValue(digit) | (1 << b.bit)];
    }
    return text;
}

// Digit K of FRAME drawn with the segments PATTERN (d c g b e f a) instead.
std::string withPattern(std::string text, std::size_t k, std::uint8_t pattern)
{
    // Nibble 2k+1 (text index 2k) holds d c g b, the top four pattern bits. Nibble 2k (index 2k-1)
    // holds e f a in its low three bits, plus bit 3, which is the sign or point flag and is kept.
    constexpr char kHex[] = "0123456789ABCDEF";
    // For example, k = 2 with pattern 0b1111101 writes 'F' here, and 5 plus the old point bit into
    // the nibble before it.
    text[2 * k] = kHex[pattern >> 3];
    text[2 * k - 1] = kHex[(hexValue(text[2 * k - 1]) & 0x8) | (pattern & 0x7)];
    return text;
}

// Works on a copy, so the good line passed in stays as it was for the next refusal.
Bytes withByte(Bytes bytes, std::size_t index, std::uint8_t byte)
{
    bytes[index] = byte;
    return bytes;
}

// Everything a frame can change beyond LastFrame and the accumulators.
struct Snapshot {
    // decoderRuns shows whether a refused frame still reached the decoder, and memoLines whether
    // it was logged.
    explicit Snapshot(const Rig &rig)
        : display(rig.meter.state.DisplayText), unit(rig.meter.state.UnitText),
          coupling(rig.meter.state.CouplingText), rangeMode(rig.meter.state.RangeModeText),
          value(rig.meter.state.ReadingValue), maxReading(rig.meter.state.MaxReading),
          minReading(rig.meter.state.MinReading), maxText(rig.window.MaxText), minText(rig.window.MinText),
          lastUnit(rig.meter.state.LastUnitText), lastPoint(rig.meter.state.LastPointPos),
          frequencyMode(rig.meter.state.FrequencyMode),
          alarm(rig.window.oltextVisible), shown(shownNames(rig.meter.lcd)), digits(captions(rig.meter.lcd)),
          decoderRuns(rig.window.decoderRuns), memoLines(rig.window.Memo1.size())
    {
    }
    // The defaulted comparison checks every field, and the floats must match exactly.
    bool operator==(const Snapshot &) const = default;

    std::string display, unit, coupling, rangeMode;
    float value, maxReading, minReading;
    std::string maxText, minText, lastUnit;
    std::int32_t lastPoint;
    bool frequencyMode;
    bool alarm;
    std::vector<std::string> shown;
    std::string digits;
    std::int64_t decoderRuns;
    std::size_t memoLines;
};

// gtest prints a Snapshot through this in failure messages; it shows only a summary, so a mismatch
// in another field prints as two identical lines.
void PrintTo(const Snapshot &s, std::ostream *out)
{
    *out << s.display << ' ' << s.unit << " runs " << s.decoderRuns << " digits "
         << s.digits;
}

// One frame that keeps its family's shape but is refused, with the exact failure text expected.
struct Refusal {
    const char *name;
    std::string reason;
    std::string frame; // segment nibbles; empty for a line
    Bytes line;        // the line's bytes from its line feed to its carriage return
};

// Each entry is the good frame or a plain nibble frame with one conflicting change: an impossible
// digit pattern, a gap between digits, a second point, unit or prefix, or a prefix beside percent.
std::vector<Refusal> segmentRefusals()
{
    return {
        {"a digit no meter draws", "segments that form no digit", withPattern(nibbles(kGood), 2, 0b1111101), {}},
        {"the first digit only a top segment", "segments that form no digit", withPattern(nibbles(kGood), 1, 0b0000001),
         {}},
        {"a blank second digit", "a blank digit between digits", nibbles({.glyphs = "1 34", .n13 = 4}), {}},
        {"a blank third digit, L last", "a blank digit between digits", nibbles({.glyphs = "12 L", .n13 = 4}), {}},
        {"points after the first and third digit", "more than one decimal point", with(kGood, {kSegPoints[2]}), {}},
        {"volt and ampere", "more than one unit", with(kGood, {kSegAmpere}), {}},
        {"volt and hertz", "more than one unit", with(kGood, {kSegHertz}), {}},
        {"percent beside volt", "more than one unit", with(kGood, {kSegPercent}), {}},
        {"percent with mega", "a prefix beside percent", nibbles({.glyphs = "1234", .n11 = 6}), {}},
        {"ohm and farad", "more than one unit", nibbles({.glyphs = "1234", .n12 = 0xC}), {}},
        {"micro and nano", "more than one unit prefix", with(kGood, {kSegMicro, kSegNano}), {}},
        {"kilo and mega", "more than one unit prefix", with(kGood, {kSegKilo, kSegMega}), {}},
        {"milli and kilo, ohm", "more than one unit prefix", nibbles({.glyphs = "1234", .n10 = 2, .n11 = 8, .n12 = 4}),
         {}},
    };
}

// Index 0 is the line feed, 1 to 9 are the data bytes and 10 is the carriage return. For example,
// good[1] & 0x2F turns 0x32 into 0x22, which clears bit 4 and so leaves 0x30 to 0x3F. 0x8A keeps
// the line feed's low bits but sets bit 7.
std::vector<Refusal> lineRefusals(std::string_view data)
{
    const Bytes good = line(data);
    return {
        {"0x3A for the line feed", "the line feed is not 0x0A", {}, withByte(good, 0, 0x3A)},
        {"0x8A for the line feed", "the line feed is not 0x0A", {}, withByte(good, 0, 0x8A)},
        {"0xF? for a digit", "a data byte outside 0x30 to 0x3F", {}, withByte(good, 4, 0xF0 | (good[4] & 0xF))},
        {"0x2? for the first data byte", "a data byte outside 0x30 to 0x3F", {}, withByte(good, 1, good[1] & 0x2F)},
        {"0x7? for the last data byte", "a data byte outside 0x30 to 0x3F", {}, withByte(good, 9, 0x70 | (good[9] & 0xF))},
    };
}

// Feeds a good frame, then the refused one: its reason is the failure, and nothing else moves.
void expectRefused(Rig &rig, const Bytes &good, const Refusal &refusal, const Bytes &bad)
{
    SCOPED_TRACE(refusal.name);
    // ASSERT stops here if the good frame itself fails, since the snapshot would then not hold a
    // decoded frame.
    ASSERT_EQ(rig.feed(good), std::nullopt);
    const Snapshot before(rig);
    EXPECT_EQ(rig.feed(bad), refusal.reason);
    // Comparing whole snapshots catches any change the refused frame left, including a decoder run
    // or a memo line.
    EXPECT_EQ(Snapshot(rig), before);
}

TEST(FrameCheck, SegmentFrameNoMeterSendsIsRefusedWithItsReasonAndChangesNothing)
{
    for (const Refusal &r : segmentRefusals()) {
        // A fresh rig per refusal, so one refusal's good frame does not carry state into the next.
        Rig rig(kSegment);
        expectRefused(rig, segmentFrame(nibbles(kGood)), r, segmentFrame(r.frame));
    }
}

TEST(FrameCheck, LineWithBytesNoMeterSendsIsRefusedWithItsReasonAndChangesNothing)
{
    for (const Refusal &r : lineRefusals(kGoodLine)) {
        Rig rig(kLine);
        expectRefused(rig, line(kGoodLine), r, r.line);
    }
#if defined(KX52B_BUILD_40K)
    for (const Refusal &r : lineRefusals("123452101")) {
        Rig rig;
        expectRefused(rig, line("123452101"), r, r.line);
    }
#endif
}

TEST(FrameCheck, ReceptionGoesOnAfterARefusedFrame)
{
    Rig rig(kLine);
    // Entry 2 is the line with a 0xF? digit byte.
    const Bytes bad = lineRefusals(kGoodLine)[2].line, next = line("20456B00A");
    Bytes stream = line(kGoodLine);
    stream.insert(stream.end(), bad.begin(), bad.end());
    stream.insert(stream.end(), next.begin(), next.end());
    std::vector<std::string> decoded;
    // Records LastFrame each time the window starts applying a frame, so only frames that were
    // decoded are listed.
    rig.window.onFrameStart = [&] { decoded.push_back(rig.meter.state.LastFrame); };
    // One byte per call, so the receiver must carry partial lines across calls and pick up the
    // next line feed after the refused line.
    for (std::uint8_t byte : stream)
        (void)rig.feed({byte});
    EXPECT_EQ(decoded, (std::vector<std::string>{"A20123B00AD", "A20456B00AD"}));
}

// METER_BYTES relayed by the adapter, seven to a report, then the idle report that ends the frame:
// the frame's failure.
Failure relay(Rig &rig, UsbReports &reports, UsbHandler handler, const Bytes &meterBytes)
{
    const auto send = [&](Bytes report) {
        // Zero-pads every report to the adapter's 8 bytes.
        report.resize(8);
        return usbReport(rig, reports, handler, report).failure;
    };
    for (std::size_t at = 0; at < meterBytes.size(); at += 7) {
        // The last chunk can be short: 11 bytes go as 7 and then 4, sent as 0xF4.
        const std::size_t n = std::min<std::size_t>(7, meterBytes.size() - at);
        Bytes report{static_cast<std::uint8_t>(0xF0 | n)};
        report.insert(report.end(), meterBytes.begin() + static_cast<long>(at),
                      meterBytes.begin() + static_cast<long>(at + n));
        // Data reports only collect bytes; the failure, if any, comes from the idle report that
        // ends the frame.
        EXPECT_EQ(send(report), std::nullopt);
    }
    return send({0xF0});
}

TEST(FrameCheck, TheUsbAdapterPathRefusesTheSameFrames)
{
    for (const Refusal &r : segmentRefusals()) {
        SCOPED_TRACE(r.name);
        Rig rig(kSegment);
        UsbReports reports;
        ASSERT_EQ(relay(rig, reports, &HidSegmentData, segmentFrame(nibbles(kGood))), std::nullopt);
        const Snapshot before(rig);
        EXPECT_EQ(relay(rig, reports, &HidSegmentData, segmentFrame(r.frame)), r.reason);
        EXPECT_EQ(Snapshot(rig), before);
        // A refused frame leaves the reading untouched, but the USB label is still updated with
        // the raw nibbles.
        EXPECT_EQ(rig.window.USBtxt, r.frame) << "the label still shows what came";
    }
#if defined(KX52B_BUILD_40K)
    // The adapter relays the line as the meter sends it: data, carriage return, line feed.
    const auto asSent = [](const Bytes &fromLineFeed) {
        // Moves the line feed from the front to the end, giving data, carriage return and line
        // feed.
        Bytes bytes(fromLineFeed.begin() + 1, fromLineFeed.end());
        bytes.push_back(fromLineFeed.front());
        return bytes;
    };
    std::vector<Refusal> refusals = lineRefusals("123452101");
    // A line with only three data bytes, which is refused only on the adapter path.
    refusals.push_back({"part of a line", "a line cut short", {}, {0x0A, 0x31, 0x32, 0x33, 0x0D}});
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        Rig rig;
        UsbReports reports;
        ASSERT_EQ(relay(rig, reports, &HidExtendedData, asSent(line("123452101"))), std::nullopt);
        const Snapshot before(rig);
        EXPECT_EQ(relay(rig, reports, &HidExtendedData, asSent(r.line)), r.reason);
        EXPECT_EQ(Snapshot(rig), before);
    }
#endif
}

// Each good segment frame passes checkSegmentFrame directly, and reaches the decoder exactly once
// through the rig. The frame with no digit passes the checks and fails only in the decoder's own
// conversion.
TEST(FrameCheck, FramesAMeterSendsPass)
{
    const struct {
        const char *name;
        std::string frame;
        Failure error; // the decoder's own, as before the checks
    } segments[] = {
        {"overload: blank first and last digit", nibbles({.glyphs = " 0L ", .point = 1, .n13 = 4}), std::nullopt},
        {"a leading blank", nibbles({.glyphs = " 567", .n13 = 4}), std::nullopt},
        {"trailing blank", nibbles({.glyphs = "123 ", .n13 = 4}), std::nullopt},
        {"L in the second digit, shown blank", nibbles({.glyphs = "1L34", .n13 = 4}), std::nullopt},
        {"no digit at all fails conversion", nibbles({.glyphs = "    ", .minus = true, .n13 = 4}),
         "'-' is not a valid integer value"},
        {"Celsius with hertz", nibbles({.glyphs = "0012", .n13 = 2, .n14 = 1}), std::nullopt},
        {"kilohertz", nibbles({.glyphs = "1000", .n10 = 2, .n13 = 2}), std::nullopt},
        {"percent, diode, beeper", nibbles({.glyphs = "0050", .n10 = 1, .n11 = 5}), std::nullopt},
        {"every annunciator but units and prefixes", nibbles({.glyphs = "8888", .point = 3, .n1 = 0xF, .n10 = 1,
                                                               .n11 = 5, .n12 = 3, .n13 = 1, .n14 = 1}),
         std::nullopt},
    };
    for (const auto &c : segments) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checkSegmentFrame(c.frame), std::nullopt);
        Rig rig(kSegment);
        EXPECT_EQ(rig.feed(segmentFrame(c.frame)), c.error);
        // One decoder run shows the checks let the frame through, whatever the decoder then made
        // of it.
        EXPECT_EQ(rig.window.decoderRuns, 1);
    }
    // Digits 0x3A to 0x3F are the lines' markers and function digits.
    for (std::string_view data : {"20123B00A", "A0000F3FF", "123B52101"}) {
        SCOPED_TRACE(data);
        Rig rig(kLine);
        (void)rig.feed(line(data));
        // Line bytes 0x3A to 0x3F must reach the decoder once, since the check admits the whole
        // 0x30 to 0x3F range.
        EXPECT_EQ(rig.window.decoderRuns, 1);
    }
}

} // namespace
} // namespace kx::meter::test
