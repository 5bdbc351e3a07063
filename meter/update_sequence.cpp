// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/update_sequence.h"

#include "meter/integer_text.h"
#include "meter/joined_text.h"

namespace kx::meter {

namespace {

// Frequency mode draws gauge and chart on a fixed +-5000 scale.
constexpr double kFrequencyAxis = 5000;

JoinedText joined(bool negative, std::span<const char> digits)
{
    JoinedText text;
    if (negative)
        text += '-';
    for (char glyph : digits)
        text += glyph;
    return text;
}

bool limitCrossed(const ReadingState &s, const FrameInputs &user)
{
    // Strict comparisons: a reading equal to a limit raises no alarm, and a limit whose check box
    // is off never does.
    return (s.ReadingValue > user.MaxLimit && user.SetMaxB) || (s.ReadingValue < user.MinLimit && user.SetMinB);
}

void updateMinMax(Meter &meter, const UpdateInputs &in, const FrameInputs &user, FrameResult &out)
{
    ReadingState &s = meter.state;
    // A frame that restarts MIN/MAX only resets them; this reading is first compared on the next
    // frame.
    if (s.UnitText != s.LastUnitText || in.pointPosition != s.LastPointPos) {
        // A new function or range: the chart starts afresh and MIN/MAX restart.
        out.newChartSeries = user.BtFill ? 0 : 1;
        s.LastUnitText = s.UnitText;
        s.MaxReading = in.resetMaxReading;
        s.MinReading = in.resetMinReading;
    } else {
        // Ties count, so an equal reading still refreshes the caption with the latest display
        // text.
        if (s.ReadingValue >= s.MaxReading) {
            s.MaxDisplayText = s.DisplayText;
            s.MaxReading = s.ReadingValue;
        }
        if (s.ReadingValue <= s.MinReading) {
            s.MinDisplayText = s.DisplayText;
            s.MinReading = s.ReadingValue;
        }
    }
    // Kept in both branches so the next frame is compared with this frame's point position.
    s.LastPointPos = in.pointPosition;
}

} // namespace

Failure toInteger(std::string_view text, std::int32_t &value)
{
    const std::optional<std::int32_t> parsed = parseInteger(text);
    if (!parsed)
        return notIntegerMessage(text);
    value = *parsed;
    return std::nullopt;
}

void applyFrequencyMode(const Meter &meter, bool previous, FrameResult &out)
{
    // Only a change of mode sets frequencyAxis; an unchanged mode leaves it as the FrameResult
    // already had it.
    if (meter.state.FrequencyMode != previous)
        out.frequencyAxis = meter.state.FrequencyMode ? kFrequencyAxis : meter.state.FullScale;
}

std::int32_t shownPointPosition(const LcdModel &lcd)
{
    // Tested from P3 down, so if several points were shown the highest number would win.
    if (lcd.shown(LcdElement::LcdP3))
        return 3;
    if (lcd.shown(LcdElement::LcdP2))
        return 2;
    if (lcd.shown(LcdElement::LcdP1))
        return 1;
    return 0;
}

Failure setReadingValue(ReadingState &state, bool negative, std::span<const char> digits, bool overload,
                        std::int32_t overloadCounts)
{
    // Example: negative digits "1234" read as -1234; at overload with 4001 counts the value is
    // -4001 and the digits are not read.
    std::int32_t value = negative ? -overloadCounts : overloadCounts;
    if (!overload)
        if (Failure failure = toInteger(joined(negative, digits).view(), value))
            return failure;
    state.ReadingValue = static_cast<float>(value);
    return std::nullopt;
}

Failure runUpdateSequence(Meter &meter, const UpdateInputs &in, const FrameInputs &user, FrameResult &out)
{
    ReadingState &s = meter.state;
    out.alarm = limitCrossed(s, user);
    updateMinMax(meter, in, user, out);
    out.minMax = MinMaxCaptions{s.MaxDisplayText, s.MinDisplayText, s.UnitText, s.UnitText};

    // The last four glyphs go to LcdDa to LcdDd, so the five-digit decoder's LcdD0 is skipped;
    // DIGITS must hold at least four.
    const std::span<const char> captions = in.digits.last(4);
    for (std::size_t i = 0; i < captions.size(); ++i)
        meter.lcd.setCaption(static_cast<LcdDigit>(static_cast<std::size_t>(LcdDigit::Da) + i), captions[i]);

    if (in.overload) {
        // Overload pins the gauge to its end: 0 when negative, else GaugeSpan times ten, which is
        // 1200 for Range6.
        out.gauge = in.negative ? 0 : s.GaugeSpan * 10;
    } else {
        std::int32_t gauge = 0;
        // The signed first three digits are offset by GaugeZero: in Range6, "1234" gives 123 + 600
        // = 723 and "-1234" gives 477.
        if (Failure failure = toInteger(joined(in.negative, in.digits.first(3)).view(), gauge))
            return failure;
        out.gauge = gauge + s.GaugeZero;
    }

    // Set before the bar and chart are read, so a frame failing there still counts as offered.
    out.offeredToLog = true;

    if (in.overload) {
        out.bar = in.barAtOverload;
    } else {
        std::int32_t bar = 0;
        if (Failure failure = toInteger(joined(false, in.digits.first(2)).view(), bar))
            return failure;
        // Unsigned first two digits, floored at 1: "05.." gives 5, while "00.." and "01.." both
        // give 1.
        out.bar = bar < 2 ? 1 : bar;
    }

    std::int32_t chart = in.negative ? -s.FullScale : s.FullScale;
    if (!in.overload)
        if (Failure failure = toInteger(joined(in.negative, in.digits).view(), chart))
            return failure;
    out.chartPoint = chart;
    out.followNewestPage = user.chartLive;
    return std::nullopt;
}

} // namespace kx::meter
