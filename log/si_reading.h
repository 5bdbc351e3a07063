// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace kx::log {

// A reading as other programs take it: the number in the unit's SI base, every prefix resolved
// ("01.00" with "mA" is 0.001 A), in plain decimal digits with a point, whatever the locale.
struct SiReading {
    QString value;         // "0.001", "-12.345", "1000"; "nan" when the LCD shows no number
    QString unit;          // "V", "A", "Ω", "Hz", "F", "°C", "°F", "%", "RPM"; empty when none
    bool overload = false; // the LCD shows the overload letter "L"
};

// `displayText` as the LCD shows it (sign, digits, point, "L" for overload) and `unitText` in the
// LCD font's letters ("k*"). A unit that is no prefix and base the meters show is given as its
// glyphs read as text, the value unscaled.
SiReading siReading(QStringView displayText, QStringView unitText);

} // namespace kx::log
