// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/unit_glyphs.h"

#include <algorithm>
#include <iterator>

namespace kx::display {

namespace {

struct Glyph {
    char16_t letter;
    const char16_t *shown;
};

// Lookup is a linear scan of this table and the first matching letter wins. Both "u" and "+" give
// µ. A letter that has no entry is copied unchanged, so "%" stays "%".
constexpr Glyph kGlyphs[] = {
    {u'u', u"µ"},  {u'+', u"µ"},  {u'*', u"Ω"},  {u'#', u"°C"},
    {u'?', u"°F"}, {u')', u"▶|"}, {u'&', u"♪"},
};

} // namespace

QString unitGlyphs(QStringView unitText)
{
    QString shown;
    // Most letters give one UTF-16 unit, while "#", "?" and ")" give two. The extra unit covers
    // one such glyph without growing the string: "5#" needs 3 units, which is 2 + 1.
    shown.reserve(unitText.size() + 1);
    for (const QChar c : unitText) {
        const auto glyph = std::find_if(std::begin(kGlyphs), std::end(kGlyphs),
                                        [c](const Glyph &g) { return g.letter == c.unicode(); });
        if (glyph != std::end(kGlyphs))
            shown += QString::fromUtf16(glyph->shown);
        else
            shown += c;
    }
    return shown;
}

} // namespace kx::display
