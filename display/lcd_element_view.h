// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/lcd_glyphs.h"
#include "display/lcd_layout.h"
#include "display/shown_picture.h"

#include <QFont>
#include <QPixmap>

namespace kx::display {

// One element of the on-screen LCD, drawn in black over the panel: a digit label, a point, or a
// fixed caption in the LCD font or in Liberation Sans.
class LcdElementView : public ShownPicture {
public:
    LcdElementView(const LcdElementRow &row, const LcdPlace &place, QWidget *parent);

    // A digit label's glyph; 0 leaves it blank.
    void setGlyph(char glyph);

protected:
    void paintPicture(QPainter &painter) override;

private:
    QSize sizeForCaption() const;
    // TEXT in the LCD font on a clear picture of this element's size, at the screen's pixel ratio.
    QPixmap lcdPicture(std::string_view text) const;
    // The part of a picture's key that is the same for every text this element shows.
    const QString &pictureKeyPrefix(qreal ratio) const;

    const LcdElementRow &m_row;
    LcdFont m_lcdFont;
    QFont m_arialFont;
    char m_glyph = 0;
    mutable QString m_keyPrefix;
    mutable QSize m_keySize;
    mutable qreal m_keyRatio = 0;
};

} // namespace kx::display
