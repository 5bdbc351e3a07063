// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/unit_glyphs.h"

#include <gtest/gtest.h>

// Each LCD unit code maps to its display text: codes with a symbol letter are rewritten, codes
// without one come back unchanged, and an empty unit gives a null QString.
TEST(UnitGlyphs, LcdLettersBecomeTheirSymbols)
{
    const struct {
        const char *unit;
        QString shown;
    } cases[] = {
        {"k*", u"kΩ"_qs}, {"M*", u"MΩ"_qs}, {"uA", u"µA"_qs}, {"+F", u"µF"_qs}, {"#", u"°C"_qs},
        {"?", u"°F"_qs},  {"mV", u"mV"_qs}, {"%", u"%"_qs},   {"Hz", u"Hz"_qs}, {"", QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kx::display::unitGlyphs(QString::fromLatin1(c.unit)), c.shown) << c.unit;
    // The ")" and "&" codes must also be rewritten, but only a change of character is asserted
    // here, not which text they become.
    EXPECT_NE(kx::display::unitGlyphs(u")"), u")");
    EXPECT_NE(kx::display::unitGlyphs(u"&"), u"&");
}
