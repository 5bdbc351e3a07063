// SPDX-License-Identifier: GPL-3.0-or-later
// The carriage-return line: line feed, nine data bytes, carriage return; only each byte's low digit
// counts. Positions of LastFrame:
//   1 "A" (line feed)  2 range digit  3 to 6 display digits  7 function digit
//   8 status: 8 selector (Hz/RPM, Celsius/Fahrenheit), 4 minus, 2 low battery, 1 overload
//   9 option 1 (with status 0, a 1 here overrides the function with frequency)
//   10 option 2: 8 DC, 4 AC, 2 auto ranging, 1 RS-232 signs dark   11 "D" (carriage return)
#include "meter/frame_text.h"
#include "meter/joined_text.h"
#include "meter/update_sequence.h"

#include <array>
#include <string_view>

namespace kx::meter {

namespace {

using E = LcdElement;

// An unused place of a row: the minus sign, which no function or range names.
constexpr E kNo = E::LcdFH;

// What one range digit gives within a function: point flag (0 = none), prefix sign, and the unit
// text (empty: the function's own unit stays).
struct RangeEntry {
    std::uint8_t point = 0;
    E prefix = kNo;
    std::string_view unit;
};
// Indexed by the range digit; digits a function does not list give no point and no prefix.
using RangeTable = std::array<RangeEntry, 10>;

constexpr RangeEntry P(std::uint8_t point) { return {point, kNo, {}}; }

constexpr RangeTable kVolt{{{3, E::Lcdm, "mV"}, P(1), P(2), P(3)}};
constexpr RangeTable kVolt6270x{{P(1), P(2), P(3), P(0), {3, E::Lcdm, "mV"}}};
constexpr RangeTable kMicroAmp{P(3)};
constexpr RangeTable kMilliAmp{{P(2), P(3)}};
constexpr RangeTable kOhm{{P(3), {1, E::LCDk, "k*"}, {2, E::LCDk, "k*"}, {3, E::LCDk, "k*"}, {1, E::LCDM1, "M*"},
                          {2, E::LCDM1, "M*"}}};
constexpr RangeTable kHertz{{{0, kNo, "Hz"}, {2, E::LCDk, "kHz"}, {3, E::LCDk, "kHz"}, {1, E::LCDM1, "MHz"},
                             {2, E::LCDM1, "MHz"}, {3, E::LCDM1, "MHz"}}};
// The frequency override, and function 2 of the KX38D and KX52B: range 0 is kilohertz too.
constexpr RangeTable kHertzKilo0{{{1, E::LCDk, "kHz"}, {2, E::LCDk, "kHz"}, {3, E::LCDk, "kHz"}, {1, E::LCDM1, "MHz"},
                                  {2, E::LCDM1, "MHz"}, {3, E::LCDM1, "MHz"}}};
constexpr RangeTable kRpm{{{2, E::LCDk, "kRPM"}, {3, E::LCDk, "kRPM"}, {1, E::LCDM1, "MRPM"}, {2, E::LCDM1, "MRPM"},
                           {3, E::LCDM1, "MRPM"}, {0, E::LCDM1, "MRPM"}}};
constexpr RangeTable kFarad{{{1, E::LCDn, "nF"}, {2, E::LCDn, "nF"}, {3, E::LCDn, "nF"}, {1, E::LCDu, "uF"},
                             {2, E::LCDu, "uF"}, {3, E::LCDu, "uF"}, {1, E::Lcdm, "mF"}, {2, E::Lcdm, "mF"}}};

// What a frame's model and status make of a function: bits a function row may ask for.
enum Quirk : std::uint8_t {
    kAny = 0,
    k6270x = 1,     // the 6270x
    kKX38D = 2,     // the KX38D
    kKilo0 = 4,     // the KX38D or KX52B: frequency range 0 is kilohertz
    kSelector = 8,  // status bit 8: Celsius in function 4
    kRotation = 16, // status bit 8 in function 2, on any model but the 6270x
};

// One way of showing a function. The rows of a function digit are tried in order; the first whose
// quirks all hold is shown. The elements it owns are hidden for every other function digit.
struct FunctionRow {
    char function;
    std::uint8_t quirks;
    std::array<E, 2> owned;
    std::array<E, 2> shown;
    std::array<E, 2> flags; // prefix and ampere signs, shown with the range's
    std::uint8_t point;
    std::string_view unit;
    const RangeTable *ranges;
};

// In the order the meter's program tests them; a frame matches at most one function digit. The
// 6270x swaps the milliampere and ampere sockets of functions 9 and F.
constexpr std::array<FunctionRow, 17> kFunctions{{
    {'B', k6270x, {E::LcdV, kNo}, {E::LcdV, kNo}, {kNo, kNo}, 0, "V", &kVolt6270x},
    {'B', kAny, {E::LcdV, kNo}, {E::LcdV, kNo}, {kNo, kNo}, 0, "V", &kVolt},
    {'D', kAny, {kNo, kNo}, {kNo, kNo}, {E::LCDu, E::LCDA}, 0, "uA", &kMicroAmp},
    {'9', k6270x, {kNo, kNo}, {kNo, kNo}, {E::LCDA, kNo}, 2, "A", nullptr},
    {'9', kAny, {kNo, kNo}, {kNo, kNo}, {E::Lcdm, E::LCDA}, 0, "mA", &kMilliAmp},
    {'F', k6270x, {kNo, kNo}, {kNo, kNo}, {E::Lcdm, E::LCDA}, 0, "mA", &kMilliAmp},
    {'F', kAny, {kNo, kNo}, {kNo, kNo}, {E::LCDA, kNo}, 2, "A", nullptr},
    {'3', kAny, {E::LCDohm, kNo}, {E::LCDohm, kNo}, {kNo, kNo}, 0, "*", &kOhm},
    {'2', kRotation, {E::LcdRPM, E::LCDHz}, {E::LcdRPM, kNo}, {kNo, kNo}, 0, "", &kRpm},
    {'2', kKilo0, {E::LcdRPM, E::LCDHz}, {E::LCDHz, kNo}, {kNo, kNo}, 0, "", &kHertzKilo0},
    {'2', kAny, {E::LcdRPM, E::LCDHz}, {E::LCDHz, kNo}, {kNo, kNo}, 0, "", &kHertz},
    {'4', kSelector, {E::LCDCS, E::LCDFS}, {E::LCDCS, kNo}, {kNo, kNo}, 0, "#", nullptr},
    {'4', kAny, {E::LCDCS, E::LCDFS}, {E::LCDFS, kNo}, {kNo, kNo}, 0, "?", nullptr},
    {'5', kKX38D, {E::LCDFm, kNo}, {E::LCDFm, E::LCDohm}, {kNo, kNo}, 3, "&*", nullptr},
    {'5', kAny, {E::LCDFm, kNo}, {E::LCDFm, kNo}, {kNo, kNo}, 3, "&", nullptr},
    {'1', kAny, {E::LCDDI, kNo}, {E::LCDDI, E::LcdV}, {kNo, kNo}, 1, ")", nullptr},
    {'6', kAny, {E::LCDF, kNo}, {E::LCDF, kNo}, {kNo, kNo}, 0, "", &kFarad},
}};

// The flags elements: prefixes and the ampere sign, shown exactly when a row or range sets them.
constexpr std::array<E, 6> kFlagSigns{E::LCDk, E::LCDM1, E::Lcdm, E::LCDu, E::LCDA, E::LCDn};

// The point and sign flags a frame's function and range set.
struct Flags {
    std::array<bool, 4> point{}; // index 1 to 3
    std::array<bool, kLcdElementCount> sign{};

    void set(E element)
    {
        if (element != kNo)
            sign[static_cast<std::size_t>(element)] = true;
    }
    bool has(E element) const { return sign[static_cast<std::size_t>(element)]; }
    std::size_t highestPoint() const { return point[3] ? 3 : point[2] ? 2 : point[1] ? 1 : 0; }
};

// How one option-2 or status bit shows an annunciator, for most models and for the KX964.
enum class Lit : std::uint8_t { WhenSet, WhenClear, Dark, Untouched };
struct AnnunciatorRow {
    E element;
    std::size_t position; // 8 status, 10 option 2
    std::uint8_t bit;
    Lit others;
    Lit kx964;
};
constexpr std::array<AnnunciatorRow, 10> kAnnunciators{{
    {E::LcdFH, 8, 4, Lit::WhenSet, Lit::WhenSet},
    {E::LCDBATT, 8, 2, Lit::WhenSet, Lit::WhenSet},
    {E::LcdAC, 10, 4, Lit::WhenSet, Lit::Dark},
    {E::LcdACDC, 10, 4, Lit::Untouched, Lit::WhenSet},
    {E::LCDTRMST, 10, 4, Lit::Untouched, Lit::WhenSet},
    {E::LCDTRMS, 10, 4, Lit::Untouched, Lit::WhenSet},
    {E::LcdDc1, 10, 8, Lit::WhenSet, Lit::WhenSet},
    {E::LcdAuto, 10, 2, Lit::WhenSet, Lit::WhenSet},
    {E::LCDRS, 10, 1, Lit::WhenClear, Lit::Dark},
    {E::LCD232C, 10, 1, Lit::WhenClear, Lit::Dark},
}};

// How many leading zeros the LCD blanks, by the highest point shown (0 for none).
constexpr std::array<std::size_t, 4> kBlankableZeros{3, 0, 1, 2};

constexpr std::array<E, 3> kPoints{E::LcdP1, E::LcdP2, E::LcdP3};
constexpr std::array<E, 4> kDigits{E::LcdDa, E::LcdDb, E::LcdDc, E::LcdDd};

void hideAll(LcdModel &lcd, const std::array<E, 2> &elements)
{
    for (E element : elements)
        if (element != kNo)
            lcd.hide(element);
}

struct Decoding {
    Meter &meter;
    FrameText frame;
    Flags flags;

    // The range digit is read as a decimal number only by the functions that list ranges.
    Failure applyRange(const RangeTable &table)
    {
        std::int32_t range = 0;
        if (Failure failure = toInteger(frame.digitText(2), range))
            return failure;
        if (range < 0 || static_cast<std::size_t>(range) >= table.size())
            return std::nullopt;
        const RangeEntry &entry = table[static_cast<std::size_t>(range)];
        if (entry.point != 0)
            flags.point[entry.point] = true;
        flags.set(entry.prefix);
        if (!entry.unit.empty())
            meter.state.UnitText = entry.unit;
        return std::nullopt;
    }

    std::uint8_t quirks(std::uint8_t status) const
    {
        const ProfileFlags &profile = meter.flags;
        const bool m6270x = profile.has(ProfileFlag::IF6270x);
        const bool selector = (status & 8) != 0;
        return static_cast<std::uint8_t>((m6270x ? k6270x : 0) | (profile.has(ProfileFlag::IFKX38D) ? kKX38D : 0)
                                         | (profile.has(ProfileFlag::IFKX38D) || profile.has(ProfileFlag::IFKX52B) ? kKilo0 : 0)
                                         | (selector ? kSelector : 0) | (selector && !m6270x ? kRotation : 0));
    }

    Failure showFunction(const FunctionRow &row)
    {
        hideAll(meter.lcd, row.owned);
        for (E element : row.shown)
            if (element != kNo)
                meter.lcd.show(element);
        for (E element : row.flags)
            flags.set(element);
        if (row.point != 0)
            flags.point[row.point] = true;
        meter.state.UnitText = row.unit;
        return row.ranges ? applyRange(*row.ranges) : std::nullopt;
    }

    // The function rows in order: the matching one shown, the others' elements hidden.
    Failure applyFunction(std::uint8_t status)
    {
        const char function = frame.at(7);
        const std::uint8_t present = quirks(status);
        bool shown = false;
        for (const FunctionRow &row : kFunctions) {
            if (row.function != function) {
                hideAll(meter.lcd, row.owned);
            } else if (!shown && (present & row.quirks) == row.quirks) {
                shown = true;
                if (Failure failure = showFunction(row))
                    return failure;
            }
        }
        return std::nullopt;
    }
};

using Digits = std::array<char, 4>;

void showAnnunciators(LcdModel &lcd, const FrameText &frame, bool kx964)
{
    for (const AnnunciatorRow &row : kAnnunciators) {
        const bool set = (frame.nibble(row.position) & row.bit) != 0;
        switch (kx964 ? row.kx964 : row.others) {
        case Lit::WhenSet: lcd.show(row.element, set); break;
        case Lit::WhenClear: lcd.show(row.element, !set); break;
        case Lit::Dark: lcd.hide(row.element); break;
        case Lit::Untouched: break;
        }
    }
}

void setModeTexts(ReadingState &s, std::uint8_t option2)
{
    s.UnitText.clear();
    s.CouplingText = (option2 & 8) != 0 ? "DC" : (option2 & 4) != 0 ? "AC" : "";
    s.RangeModeText = (option2 & 2) != 0 ? "AUTO" : "MANU";
}

// Status 0 with option 1 equal to 1 makes any function a frequency reading.
Failure applyFrequencyOverride(Decoding &decoding)
{
    if (decoding.frame.at(8) != '0' || decoding.frame.at(9) != '1')
        return std::nullopt;
    LcdModel &lcd = decoding.meter.lcd;
    decoding.flags = {};
    lcd.hide(E::LcdV);
    lcd.show(E::LCDHz);
    lcd.hide(E::LcdRPM);
    return decoding.applyRange(kHertzKilo0);
}

void showFlags(LcdModel &lcd, const Flags &flags, std::array<std::string_view, 4> &pointText)
{
    for (std::size_t k = 1; k <= 3; ++k) {
        pointText[k] = flags.point[k] ? "." : "";
        lcd.show(kPoints[k - 1], flags.point[k]);
    }
    for (E element : kFlagSigns)
        lcd.show(element, flags.has(element));
}

// The 6270x sends a last digit that its own LCD does not show in diode and continuity.
void apply6270xDigit(Meter &meter, Digits &d, std::array<std::string_view, 4> &pointText)
{
    LcdModel &lcd = meter.lcd;
    if (lcd.shown(E::LCDDI)) {
        d[3] = 0;
        meter.state.UnitText += 'V';
    }
    if (lcd.shown(E::LCDFm)) {
        d[3] = 0;
        pointText[3] = "";
        lcd.hide(E::LcdP3);
        meter.state.UnitText += '*';
        lcd.show(E::LCDohm);
    }
}

void composeDisplayText(std::string &text, bool negative, const Digits &d, bool overload,
                        const std::array<std::string_view, 4> &pointText)
{
    text = negative ? "-" : "";
    if (overload) {
        text += pointText[1];
        text += '0';
        text += pointText[2];
        text += 'L';
        text += pointText[3];
        return;
    }
    for (std::size_t k = 0; k < 4; ++k) {
        if (d[k])
            text += d[k];
        if (k < 3)
            text += pointText[k + 1];
    }
}

// Leading zeros are blanked on the LCD only; DisplayText keeps them. An overload shows the middle two.
void showDigits(LcdModel &lcd, const Digits &d, const Flags &flags, bool overload)
{
    std::array<bool, 4> visible{true, true, true, !overload};
    const std::size_t blankable = kBlankableZeros[flags.highestPoint()];
    for (std::size_t k = 0; k < blankable && d[k] == '0'; ++k)
        visible[k] = false;
    if (overload)
        visible[0] = false;
    for (std::size_t k = 0; k < 4; ++k)
        lcd.show(kDigits[k], visible[k]);
}

// One frame decoded into OUT.
Failure decode(Meter &meter, const FrameInputs &inputs, FrameResult &out)
{
    ReadingState &s = meter.state;
    LcdModel &lcd = meter.lcd;
    out.memoLine = s.LastFrame;

    Decoding decoding{meter, FrameText(s.LastFrame), {}};
    const FrameText &frame = decoding.frame;
    const std::uint8_t status = frame.nibble(8);
    const bool overload = (status & 1) != 0;
    const bool negative = (status & 4) != 0;

    // Digit glyphs d1 to d4; an overload shows "0" and the letter L in the second and third place.
    Digits d{frame.at(3), frame.at(4), frame.at(5), frame.at(6)};
    if (overload) {
        d[2] = '@';
        d[1] = '0';
    }

    setModeTexts(s, frame.nibble(10));
    showAnnunciators(lcd, frame, meter.flags.has(ProfileFlag::IFKX964));
    if (Failure failure = decoding.applyFunction(status))
        return failure;
    if (Failure failure = applyFrequencyOverride(decoding))
        return failure;

    std::array<std::string_view, 4> pointText{};
    showFlags(lcd, decoding.flags, pointText);
    if (meter.flags.has(ProfileFlag::IF6270x))
        apply6270xDigit(meter, d, pointText);
    composeDisplayText(s.DisplayText, negative, d, overload, pointText);

    // The overload reading lies one count beyond full scale.
    if (Failure failure = setReadingValue(s, negative, d, overload, s.FullScale + 1))
        return failure;
    showDigits(lcd, d, decoding.flags, overload);

    return runUpdateSequence(meter, {.negative = negative,
                                     .digits = d,
                                     .pointPosition = shownPointPosition(lcd),
                                     .overload = overload,
                                     .resetMaxReading = static_cast<float>(-(s.FullScale + 1)),
                                     .resetMinReading = static_cast<float>(s.FullScale + 1),
                                     // The diode range overloads at a quarter of the bar.
                                     .barAtOverload = frame.at(7) == '1' ? 25 : s.BarFull},
                             inputs, out);
}

} // namespace

FrameResult LcdDisplay52B(Meter &meter, const FrameInputs &inputs)
{
    return decodeFrame(meter, [&](FrameResult &out) { return decode(meter, inputs, out); });
}

} // namespace kx::meter
