// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/lcd_model.h"

namespace kx::meter {

namespace {

// Names follow the enum's order, because lcdElementName indexes this array by the element's
// numeric value.
constexpr std::array<std::string_view, kLcdElementCount> kNames{
    "LcdFH", "LcdD0", "LcdDa", "LcdDb", "LcdDc", "LcdDd", "LcdP0", "LcdP1", "LcdP2", "LcdP3",
    "LcdAuto", "LCDRS", "LCD232C", "LcdAC", "LcdDc1", "LCDJa", "LcdACDC", "LCDTRMST", "LCDTRMS", "LcdRPM",
    "LCDBF", "LCDRec", "LCDHold", "LCDBATT", "LCDFm", "LCDDI", "LCDCS", "LCDFS", "LCDHz", "LCDohm",
    "LCDk", "LCDM1", "LCDu", "LCDn", "Lcdm", "LCDA", "LcdV", "LCDF",
};

// Ordered as LcdDigit, so D0 maps to LcdD0 through Dd to LcdDd.
constexpr std::array<LcdElement, kLcdDigitCount> kDigitElements{
    LcdElement::LcdD0, LcdElement::LcdDa, LcdElement::LcdDb, LcdElement::LcdDc, LcdElement::LcdDd};

} // namespace

std::string_view lcdElementName(LcdElement element)
{
    return kNames[static_cast<std::size_t>(element)];
}

bool lcdElementInBuild(LcdElement element)
{
#if defined(KX52B_BUILD_40K)
    (void)element;
    return true;
#else
    // Outside the 40K build, LcdD0, LcdP0 and LCDJa report as absent.
    return element != LcdElement::LcdD0 && element != LcdElement::LcdP0 && element != LcdElement::LCDJa;
#endif
}

LcdElement lcdDigitElement(LcdDigit digit)
{
    return kDigitElements[static_cast<std::size_t>(digit)];
}

LcdModel::LcdModel()
{
    show(LcdElement::LcdFH);
    // Digits absent from the build stay hidden, so the four-digit layout leaves LcdD0 off.
    for (LcdElement digit : kDigitElements)
        if (lcdElementInBuild(digit))
            show(digit);
    // The layout's captions: 3 9 9 9 9 on the five-digit LCD, 3 9 9 9 on the four-digit one.
#if defined(KX52B_BUILD_40K)
    m_glyphs = {'3', '9', '9', '9', '9'};
#else
    // Glyph 0 leaves D0 blank, and caption gives an empty view for it.
    m_glyphs = {0, '3', '9', '9', '9'};
#endif
}

std::string_view LcdModel::caption(LcdDigit digit) const
{
    const char &g = m_glyphs[static_cast<std::size_t>(digit)];
    // The view points into m_glyphs, so it stays valid only while the model lives and shows a
    // later setCaption change.
    return g ? std::string_view(&g, 1) : std::string_view();
}

} // namespace kx::meter
