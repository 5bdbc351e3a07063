// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/sim/frames.h"

#include <gtest/gtest.h>

#include <set>

namespace kx::sim {
namespace {

// Checks the simulator's frames for three receiver families: a 14-byte Segment frame whose byte i
// holds i+1 in its high four bits and a hex digit in its low four, and an 11-byte Line or
// FiveDigit frame of nine data bytes and CR LF. lowDigits keeps each byte's low four bits as one
// uppercase hex digit (0x4D gives D). Each frame's lastFrame is rebuilt from its bytes that way,
// framed by A and D for Line and followed by DA for FiveDigit. bothScenarios joins the built-in
// sweep to drifting frames, so every check covers both sources. frameFromDigits must turn digit
// texts into these bytes or reject them.
std::string lowDigits(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string digits;
    for (unsigned char b : bytes)
        digits += kHex[b & 15];
    return digits;
}

// The built-in sweep and a stretch of the drifting meter, which wanders through every station.
std::vector<Frame> bothScenarios(Family family)
{
    std::vector<Frame> frames = builtInScenario(family);
    // As the drifting test shows, the second argument is the number of frames and the third the
    // seed, so this stretch is the same on every run.
    const std::vector<Frame> drifting = driftingScenario(family, 20000, 7);
    frames.insert(frames.end(), drifting.begin(), drifting.end());
    return frames;
}

TEST(SimFrames, SegmentSweepEncodesTheMetersOwnFrame)
{
    // Minus, 1.234, DC, AUTO, V: the frame a 4000-count meter sends for -1.234 V DC.
    const std::string expected = "\x16\x28\x35\x4D\x5B\x61\x7F\x82\x97\xA0\xB0\xC0\xD4\xE0";
    // found guards against the sweep lacking this reading, which would otherwise pass without
    // checking any bytes.
    bool found = false;
    for (const Frame &f : builtInScenario(Family::Segment))
        if (f.displayText == "-1.234" && f.unitText == "V") {
            EXPECT_EQ(f.bytes, expected);
            EXPECT_EQ(f.lastFrame, "685DB1F2700040");
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST(SimFrames, EveryScenarioFrameIsWellFormedForItsReceiver)
{
    for (const Frame &f : bothScenarios(Family::Segment)) {
        SCOPED_TRACE(f.displayText + " " + f.unitText);
        ASSERT_EQ(f.bytes.size(), 14u);
        for (std::size_t i = 0; i < 14; ++i)
            EXPECT_EQ(static_cast<unsigned char>(f.bytes[i]) >> 4, i + 1);
        EXPECT_EQ(f.lastFrame, lowDigits(f.bytes));
    }
    for (Family family : {Family::Line, Family::FiveDigit}) {
        for (const Frame &f : bothScenarios(family)) {
            SCOPED_TRACE(f.lastFrame);
            ASSERT_EQ(f.bytes.size(), 11u);
            EXPECT_TRUE(f.bytes.ends_with("\r\n"));
            // find gives the first carriage return, so 9 means none of the nine data bytes is one.
            EXPECT_EQ(f.bytes.find('\r'), 9u) << "only the line end may be a carriage return";
            const std::string data = lowDigits(f.bytes.substr(0, 9));
            EXPECT_EQ(f.lastFrame, family == Family::Line ? "A" + data + "D" : data + "DA");
            EXPECT_FALSE(f.displayText.empty());
        }
    }
}

TEST(SimFrames, DriftingMeterRepeatsForTheSameSeedAndWandersOverTheDisplay)
{
    const std::vector<Frame> frames = driftingScenario(Family::FiveDigit, 5000, 3);
    ASSERT_EQ(frames.size(), 5000u);
    EXPECT_EQ(frames, driftingScenario(Family::FiveDigit, 5000, 3));
    // A different seed must give a different stretch, so the seed is really used.
    EXPECT_NE(frames, driftingScenario(Family::FiveDigit, 5000, 4));
    std::set<std::string> readings;
    for (const Frame &f : frames)
        readings.insert(f.displayText);
    // Over a thousand distinct display texts among 5000 frames show the meter wanders rather than
    // sticking near one reading.
    EXPECT_GT(readings.size(), 1000u);
}

TEST(SimFrames, FramesFromDigitTexts)
{
    const struct {
        Family family;
        const char *digits;
        const char *bytes;   // nullptr: rejected
        const char *lastFrame;
    } cases[] = {
        {Family::FiveDigit, "123452101DA", "123452101\r\n", "123452101DA"},
        {Family::FiveDigit, "a00003105", ":00003105\r\n", "A00003105DA"},
        {Family::Line, "A20123B00AD", "20123;00:\r\n", "A20123B00AD"},
        {Family::Line, "20000B500", "20000;500\r\n", "A20000B500D"},
        {Family::Segment, "123456789ABCDE", "\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC\xDD\xEE",
         "123456789ABCDE"},
        {Family::Segment, "123456789ABCD", nullptr, nullptr},
        {Family::Line, "B20123B00AD", nullptr, nullptr},
        {Family::FiveDigit, "12345210G", nullptr, nullptr},
    };
    // A lower-case digit is taken and upper-cased ("a" gives ':' and lastFrame "A…"). A Line text
    // may omit its A and D framing, but a wrong first letter is rejected. A Segment text needs all
    // 14 digits, and a non-hex digit such as G is rejected.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.digits);
        const auto frame = frameFromDigits(c.family, c.digits);
        // A null bytes field marks a text frameFromDigits must reject.
        if (!c.bytes) {
            EXPECT_EQ(frame, std::nullopt);
            continue;
        }
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->bytes, c.bytes);
        EXPECT_EQ(frame->lastFrame, c.lastFrame);
    }
}

} // namespace
} // namespace kx::sim
