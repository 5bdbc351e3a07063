// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/segment_frame.h"

#include <array>

namespace kx::meter {

namespace {

struct Glyph {
    SegmentPattern pattern;
    char glyph;
};

constexpr char kLetterL = '@';

// Segments d c g b e f a of every glyph the meter draws.
constexpr std::array<Glyph, 11> kGlyphs{{
    {0b1101111, '0'}, {0b0101000, '1'}, {0b1011101, '2'}, {0b1111001, '3'}, {0b0111010, '4'}, {0b1110011, '5'},
    {0b1110111, '6'}, {0b0101001, '7'}, {0b1111111, '8'}, {0b1111011, '9'}, {0b1000110, kLetterL},
}};

// Every seven-segment pattern to its glyph, 0 for those the meter never draws.
constexpr std::array<char, 128> kGlyphOf = [] {
    std::array<char, 128> table{};
    for (const Glyph &g : kGlyphs)
        table[g.pattern] = g.glyph;
    return table;
}();

char glyphOf(SegmentPattern pattern)
{
    return kGlyphOf[pattern & 0x7F];
}

} // namespace

char segmentGlyph(SegmentPattern pattern, bool overloadPlace)
{
    const char glyph = glyphOf(pattern);
    return glyph == kLetterL && !overloadPlace ? 0 : glyph;
}

bool isMeterGlyph(SegmentPattern pattern)
{
    return glyphOf(pattern) != 0;
}

} // namespace kx::meter
