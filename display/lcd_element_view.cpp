// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/lcd_element_view.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>

namespace kx::display {

// Only a reference to the row is kept, so the row must outlive the view; the panel passes rows of
// the static layout table. setGeometry must stay last, because sizeForCaption measures with both
// fonts.
LcdElementView::LcdElementView(const LcdElementRow &row, const LcdPlace &place, QWidget *parent)
    : ShownPicture(Drawn::ByItsParent, parent)
    , m_row(row)
    , m_lcdFont{qreal(place.fontHeight), row.bold}
    , m_arialFont(QStringLiteral("Liberation Sans"))
{
    setObjectName(QString::fromLatin1(meter::lcdElementName(row.element)));
    setAccessibleName(QString::fromLatin1(row.accessibleName.data(), qsizetype(row.accessibleName.size())));
    // A point's place leaves the font height at 0, and the clamp keeps the pixel size at least 1.
    m_arialFont.setPixelSize(std::max(1, place.fontHeight));
    m_arialFont.setBold(row.bold);
    setGeometry(QRect(place.topLeft, sizeForCaption()));
}

void LcdElementView::setGlyph(char glyph)
{
    m_glyph = glyph;
    // The panel paints its children itself, so the repaint is asked of the parent, over the area
    // this view covers in the parent's coordinates.
    parentWidget()->update(geometry());
}

QSize LcdElementView::sizeForCaption() const
{
    switch (m_row.kind) {
    case LcdElementKind::Digit:
        return kLcdDigitSize;
    case LcdElementKind::Point:
        return kLcdPointSize;
    case LcdElementKind::LcdText: {
        // Example: "Hz" at character height 24 is two letter cells of 0.6 × 24 = 14.4 pixels, so
        // it is 28.8 rounded up to 29 wide and 1.12 × 24 = 26.88 rounded up to 27 tall. A fixed
        // width, as the minus sign's 26, replaces the measured one.
        const int width = m_row.fixedWidth ? m_row.fixedWidth : int(std::ceil(lcdTextWidth(m_row.caption, m_lcdFont)));
        return {width, int(std::ceil(lcdLineHeight(m_lcdFont)))};
    }
    case LcdElementKind::ArialText: {
        const QFontMetrics metrics(m_arialFont);
        const QString caption = QString::fromLatin1(m_row.caption.data(), qsizetype(m_row.caption.size()));
        return {metrics.horizontalAdvance(caption), metrics.height()};
    }
    }
    return {};
}

const QString &LcdElementView::pictureKeyPrefix(qreal ratio) const
{
    // The prefix is rebuilt only when the size or pixel ratio differs from the last call;
    // otherwise the stored string is returned, so each text's key costs one concatenation.
    if (m_keyPrefix.isEmpty() || m_keySize != size() || m_keyRatio != ratio) {
        m_keySize = size();
        m_keyRatio = ratio;
        m_keyPrefix = QStringLiteral("kx52b-lcd:%1:%2:%3:%4x%5:")
                          .arg(m_lcdFont.height)
                          .arg(m_lcdFont.bold)
                          .arg(ratio)
                          .arg(width())
                          .arg(height());
    }
    return m_keyPrefix;
}

QPixmap LcdElementView::lcdPicture(std::string_view text) const
{
    // Drawn once for all elements that show the same text at the same size.
    const qreal ratio = devicePixelRatioF();
    // The key carries font height, boldness, ratio and size, so every element that matches in all
    // four and shows the same text shares one picture.
    const QString key = pictureKeyPrefix(ratio) + QLatin1StringView(text.data(), qsizetype(text.size()));
    QPixmap picture;
    // QPixmapCache may drop entries; a miss just redraws the picture and inserts it again.
    if (QPixmapCache::find(key, &picture))
        return picture;
    // The picture is sized in device pixels with its ratio set, so drawing in logical coordinates
    // stays sharp on dense screens.
    picture = QPixmap(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paintLcdText(painter, {0, 0}, text, m_lcdFont);
    painter.end();
    QPixmapCache::insert(key, picture);
    return picture;
}

void LcdElementView::paintPicture(QPainter &painter)
{
    switch (m_row.kind) {
    case LcdElementKind::Digit:
        // A glyph of 0 draws nothing, which leaves the digit blank.
        if (m_glyph)
            painter.drawPixmap(0, 0, lcdPicture(std::string_view(&m_glyph, 1)));
        break;
    case LcdElementKind::Point:
        painter.fillRect(rect(), Qt::black);
        break;
    case LcdElementKind::LcdText:
        painter.drawPixmap(0, 0, lcdPicture(m_row.caption));
        break;
    case LcdElementKind::ArialText:
        painter.setFont(m_arialFont);
        painter.setPen(Qt::black);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop,
                         QString::fromLatin1(m_row.caption.data(), qsizetype(m_row.caption.size())));
        break;
    }
}

} // namespace kx::display
