// SPDX-License-Identifier: GPL-3.0-or-later
// The four-digit meter's segment frame decoded; its layout is in meter/segment_frame.h.
#include "meter/segment_frame.h"
#include "meter/update_sequence.h"

#include <array>

namespace kx::meter {

namespace {

using E = LcdElement;

struct Annunciator {
    SegmentBit bit;
    E element;
    char unitLetter;
};

// In this order the letters compose "k*", "mV", "uA", "nF", "kHz", "%".
constexpr std::array<Annunciator, 15> kAnnunciators{{
    {kSegMicro, E::LCDu, 'u'}, {kSegNano, E::LCDn, 'n'}, {kSegKilo, E::LCDk, 'k'}, {kSegDiode, E::LCDDI, 0},
    {kSegMilli, E::Lcdm, 'm'}, {kSegPercent, E::LCDBF, '%'}, {kSegMega, E::LCDM1, 'M'}, {kSegBeeper, E::LCDFm, 0},
    {kSegFarad, E::LCDF, 'F'}, {kSegOhm, E::LCDohm, '*'}, {kSegRec, E::LCDRec, 0}, {kSegHold, E::LCDHold, 0},
    {kSegAmpere, E::LCDA, 'A'}, {kSegVolt, E::LcdV, 'V'}, {kSegLowBattery, E::LCDBATT, 0},
}};

constexpr std::array<E, 3> kPoints{E::LcdP1, E::LcdP2, E::LcdP3};

} // namespace

Failure LcdDisplay38B(Meter &meter)
{
    ReadingState &s = meter.state;
    LcdModel &lcd = meter.lcd;
    showLinkAlive(meter);

    const SegmentNibbles bit(s.LastFrame);
    std::array<char, 4> digits{};
    for (std::size_t k = 1; k <= 4; ++k)
        digits[k - 1] = segmentGlyph(bit.pattern(k), k == 3);

    s.CouplingText.clear();
    s.RangeModeText.clear();
    s.UnitText.clear();

    const bool negative = bit[kSegMinus];
    lcd.show(E::LcdFH, negative);
    std::array<bool, 3> points{};
    for (std::size_t k = 0; k < 3; ++k) {
        points[k] = bit[kSegPoints[k]];
        lcd.show(kPoints[k], points[k]);
    }

    const bool ac = bit[kSegAC];
    lcd.show(E::LcdAC, ac);
    if (ac)
        s.CouplingText = "AC";
    if (meter.flags.has(ProfileFlag::IFKX38E)) {
        lcd.show(E::LCDTRMST, ac);
        lcd.show(E::LCDTRMS, ac);
    }
    if (bit[kSegDC])
        s.CouplingText = "DC";
    lcd.show(E::LcdAuto, bit[kSegAuto]);
    s.RangeModeText = bit[kSegAuto] ? "AUTO" : "MANU";
    lcd.show(E::LCDRS, bit[kSegRS232C]);
    lcd.show(E::LCD232C, bit[kSegRS232C]);

    for (const Annunciator &a : kAnnunciators) {
        const bool on = bit[a.bit];
        lcd.show(a.element, on);
        if (on && a.unitLetter)
            s.UnitText += a.unitLetter;
    }

    const bool hertz = bit[kSegHertz];
    const bool celsius = bit[kSegCelsius] && !hertz;
    lcd.show(E::LCDCS, celsius);
    if (celsius) {
        s.CouplingText.clear();
        s.UnitText = "#";
    }

    const bool previousFrequencyMode = s.FrequencyMode;
    lcd.show(E::LCDHz, hertz);
    if (hertz) {
        s.UnitText += "Hz";
        s.RangeModeText = "AUTO";
    }
    s.FrequencyMode = hertz;
    applyFrequencyMode(meter, previousFrequencyMode);

    const char *sign = negative ? "-" : "";
    s.DisplayText = sign;
    for (std::size_t k = 0; k < 4; ++k) {
        const char glyph = digits[k];
        if (glyph)
            s.DisplayText += glyph == '@' ? 'L' : glyph;
        if (k < 3 && points[k])
            s.DisplayText += '.';
    }

    const bool overload = digits[1] == '0' && digits[2] == '@';
    if (Failure failure = setReadingValue(s, negative, digits, overload, s.FullScale))
        return failure;

    return runUpdateSequence(meter, {.negative = negative,
                                     .digits = digits,
                                     .pointPosition = shownPointPosition(lcd),
                                     .overload = overload,
                                     .resetMaxReading = static_cast<float>(-s.FullScale),
                                     .resetMinReading = static_cast<float>(s.FullScale),
                                     .barAtOverload = s.BarFull});
}

} // namespace kx::meter
