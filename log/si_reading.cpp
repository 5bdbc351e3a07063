// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/si_reading.h"

#include "display/unit_glyphs.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace kx::log {

namespace {

struct Prefix {
    char16_t letter;
    int exponent;
};
constexpr Prefix kPrefixes[] = {{u'n', -9}, {u'u', -6}, {u'+', -6}, {u'm', -3}, {u'k', 3}, {u'M', 6}};

// The units the meters show, in the LCD font's letters, and their SI symbols. The diode test shows
// volts, the beeper ohms.
struct Base {
    const char16_t *letters;
    const char16_t *symbol;
};
constexpr Base kBases[] = {
    {u"V", u"V"},   {u"A", u"A"},   {u"*", u"Ω"},  {u"Hz", u"Hz"},   {u"F", u"F"}, {u"#", u"°C"},
    {u"?", u"°F"},  {u"%", u"%"},   {u")", u"V"},  {u"&", u"Ω"},     {u"RPM", u"RPM"},
};

const Base *baseOf(QStringView letters)
{
    const auto found = std::find_if(std::begin(kBases), std::end(kBases),
                                    [&](const Base &b) { return letters == QStringView(b.letters); });
    return found == std::end(kBases) ? nullptr : found;
}

// The power of ten of the prefix in front of a known base, and the base.
std::optional<std::pair<int, const Base *>> unitOf(QStringView unitText)
{
    if (const Base *base = baseOf(unitText))
        return std::pair{0, base};
    if (unitText.size() < 2)
        return std::nullopt;
    const auto prefix = std::find_if(std::begin(kPrefixes), std::end(kPrefixes),
                                     [&](const Prefix &p) { return p.letter == unitText.front().unicode(); });
    const Base *base = baseOf(unitText.mid(1));
    if (prefix == std::end(kPrefixes) || !base)
        return std::nullopt;
    return std::pair{prefix->exponent, base};
}

// The number `digits` × 10^`scale` in plain decimal digits, without leading or trailing zeros.
QString decimal(QString digits, int scale, bool negative)
{
    while (!digits.isEmpty() && digits.front() == u'0')
        digits.remove(0, 1);
    if (digits.isEmpty())
        return QStringLiteral("0");
    if (scale >= 0) {
        digits += QString(scale, u'0');
    } else {
        const qsizetype fraction = -scale;
        if (digits.size() <= fraction)
            digits = QStringLiteral("0.") + QString(fraction - digits.size(), u'0') + digits;
        else
            digits.insert(digits.size() - fraction, u'.');
        while (digits.back() == u'0')
            digits.chop(1);
        if (digits.back() == u'.')
            digits.chop(1);
    }
    return negative ? u'-' + digits : digits;
}

} // namespace

SiReading siReading(QStringView displayText, QStringView unitText)
{
    SiReading reading;
    const auto unit = unitOf(unitText);
    reading.unit = unit ? QString::fromUtf16(unit->second->symbol) : display::unitGlyphs(unitText);
    reading.overload = displayText.contains(u'L');
    reading.value = QStringLiteral("nan");
    // A sign, digits and at most one point, as the LCD shows a number.
    const bool negative = displayText.startsWith(u'-');
    const QStringView number = displayText.mid(negative ? 1 : 0);
    QString digits;
    int fraction = -1;
    for (const QChar c : number) {
        if (c == u'.' && fraction < 0) {
            fraction = 0;
        } else if (c >= u'0' && c <= u'9') {
            digits += c;
            if (fraction >= 0)
                ++fraction;
        } else {
            return reading;
        }
    }
    if (digits.isEmpty() || reading.overload)
        return reading;
    reading.value = decimal(digits, (unit ? unit->first : 0) - std::max(fraction, 0), negative);
    return reading;
}

} // namespace kx::log
