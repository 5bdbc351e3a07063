// SPDX-License-Identifier: GPL-3.0-or-later
// The four-digit meter's segment frame decoded; its layout is in meter/segment_frame.h.
#include "meter/segment_frame.h"
#include "meter/update_sequence.h"

#include <array>
#include <optional>

namespace kx::meter {

namespace {

using E = LcdElement;

// One segment bit lighting one LCD sign. A unit letter joins UnitText when the sign is lit; a
// model-only row is left alone on other models.
struct Annunciator {
    SegmentBit bit;
    E element;
    // 0 for a sign that adds no unit letter.
    char unitLetter;
    // Empty for rows that apply on every model; otherwise the row is skipped, leaving its element
    // as it was, unless the profile has this flag.
    std::optional<ProfileFlag> onlyOn;
};

// In this order the letters compose "k*", "mV", "uA", "nF", "kHz", "%". The KX38E lights its true-RMS
// signs with AC.
constexpr std::array<Annunciator, 21> kAnnunciators{{
    {kSegAC, E::LcdAC, 0, {}}, {kSegAC, E::LCDTRMST, 0, ProfileFlag::IFKX38E},
    {kSegAC, E::LCDTRMS, 0, ProfileFlag::IFKX38E}, {kSegAuto, E::LcdAuto, 0, {}},
    {kSegRS232C, E::LCDRS, 0, {}}, {kSegRS232C, E::LCD232C, 0, {}},
    {kSegMicro, E::LCDu, 'u', {}}, {kSegNano, E::LCDn, 'n', {}}, {kSegKilo, E::LCDk, 'k', {}},
    {kSegDiode, E::LCDDI, 0, {}}, {kSegMilli, E::Lcdm, 'm', {}}, {kSegPercent, E::LCDBF, '%', {}},
    {kSegMega, E::LCDM1, 'M', {}}, {kSegBeeper, E::LCDFm, 0, {}}, {kSegFarad, E::LCDF, 'F', {}},
    {kSegOhm, E::LCDohm, '*', {}}, {kSegRec, E::LCDRec, 0, {}}, {kSegHold, E::LCDHold, 0, {}},
    {kSegAmpere, E::LCDA, 'A', {}}, {kSegVolt, E::LcdV, 'V', {}}, {kSegLowBattery, E::LCDBATT, 0, {}},
}};

// The points after the first, second and third digit, indexed like the points array in decode.
constexpr std::array<E, 3> kPoints{E::LcdP1, E::LcdP2, E::LcdP3};

using Digits = std::array<char, 4>;

void showAnnunciators(Meter &meter, const SegmentNibbles &bit)
{
    // Rows run in table order, so letters join UnitText in that order; several rows share a bit,
    // as AC lights up to three elements.
    for (const Annunciator &a : kAnnunciators) {
        if (a.onlyOn && !meter.flags.has(*a.onlyOn))
            continue;
        // Example: with the milli and volt bits lit, 'm' and then 'V' join to give "mV".
        const bool on = bit[a.bit];
        meter.lcd.show(a.element, on);
        if (on && a.unitLetter)
            meter.state.UnitText += a.unitLetter;
    }
}

// Celsius and hertz rewrite the texts the other signs gave; hertz switches the frequency mode.
void showTemperatureAndFrequency(Meter &meter, const SegmentNibbles &bit, FrameResult &out)
{
    ReadingState &s = meter.state;
    const bool hertz = bit[kSegHertz];
    // Hertz wins over Celsius: a frame with both bits lit reads as frequency and the Celsius sign
    // goes dark.
    const bool celsius = bit[kSegCelsius] && !hertz;
    meter.lcd.show(E::LCDCS, celsius);
    if (celsius) {
        // Celsius replaces every letter the annunciators added with "#" and drops the coupling.
        s.CouplingText.clear();
        s.UnitText = "#";
    }

    // Saved before FrequencyMode is overwritten, so applyFrequencyMode receives both the previous
    // and the new mode.
    const bool previousFrequencyMode = s.FrequencyMode;
    meter.lcd.show(E::LCDHz, hertz);
    if (hertz) {
        // Hertz is appended to the letters already there, so a lit kilo sign gives "kHz".
        s.UnitText += "Hz";
        s.RangeModeText = "AUTO";
    }
    s.FrequencyMode = hertz;
    applyFrequencyMode(meter, previousFrequencyMode, out);
}

void composeDisplayText(std::string &text, bool negative, const Digits &digits, const std::array<bool, 3> &points)
{
    // A blank glyph adds nothing, though its point still does; '@' stands for the overload's L.
    // Example: blank, '0', '@', blank with no points and no minus give "0L".
    text = negative ? "-" : "";
    for (std::size_t k = 0; k < 4; ++k) {
        const char glyph = digits[k];
        if (glyph)
            text += glyph == '@' ? 'L' : glyph;
        if (k < 3 && points[k])
            text += '.';
    }
}

// One frame decoded into OUT.
Failure decode(Meter &meter, const FrameInputs &inputs, FrameResult &out)
{
    ReadingState &s = meter.state;
    LcdModel &lcd = meter.lcd;

    const SegmentNibbles bit(s.LastFrame);
    Digits digits{};
    for (std::size_t k = 1; k <= 4; ++k)
        digits[k - 1] = segmentGlyph(bit.pattern(k), k == 3);

    const bool negative = bit[kSegMinus];
    lcd.show(E::LcdFH, negative);
    std::array<bool, 3> points{};
    for (std::size_t k = 0; k < 3; ++k) {
        points[k] = bit[kSegPoints[k]];
        lcd.show(kPoints[k], points[k]);
    }

    // DC is tested first, so a frame with both coupling bits lit reads DC.
    s.CouplingText = bit[kSegDC] ? "DC" : bit[kSegAC] ? "AC" : "";
    s.RangeModeText = bit[kSegAuto] ? "AUTO" : "MANU";
    // Emptied so that the annunciators rebuild the unit from this frame's letters only.
    s.UnitText.clear();
    showAnnunciators(meter, bit);
    showTemperatureAndFrequency(meter, bit, out);
    composeDisplayText(s.DisplayText, negative, digits, points);

    // An overload is recognised from the glyphs alone: "0" in the second place and L in the third.
    const bool overload = digits[1] == '0' && digits[2] == '@';
    // A reading that does not convert ends the frame here; the LCD signs and texts set above stay
    // as they are.
    if (Failure failure = setReadingValue(s, negative, digits, overload, s.FullScale))
        return failure;

    // The MIN/MAX reset values are the full scale's two ends, maximum at minus and minimum at
    // plus, and an overload puts the bar at BarFull.
    return runUpdateSequence(meter, {.negative = negative,
                                     .digits = digits,
                                     .pointPosition = shownPointPosition(lcd),
                                     .overload = overload,
                                     .resetMaxReading = static_cast<float>(-s.FullScale),
                                     .resetMinReading = static_cast<float>(s.FullScale),
                                     .barAtOverload = s.BarFull},
                             inputs, out);
}

} // namespace

// H38BRData calls this only for a frame whose high digits ran 1 to E and that passed
// checkSegmentFrame.
FrameResult LcdDisplay38B(Meter &meter, const FrameInputs &inputs)
{
    return decodeFrame(meter, [&](FrameResult &out) { return decode(meter, inputs, out); });
}

} // namespace kx::meter
