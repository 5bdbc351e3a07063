// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_grid_cell_pictures.h"

#include <QPainter>
#include <QPixmapCache>

namespace kx::log {

const QString &LogGridCellPictures::fontKey(const QFont &font) const
{
    // The grid's cells share one font: its key is worked out once.
    if (font != m_font || m_fontKey.isEmpty()) {
        m_font = font;
        m_fontKey = font.key();
    }
    return m_fontKey;
}

void LogGridCellPictures::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (cell.state & QStyle::State_HasFocus || cell.backgroundBrush.style() != Qt::NoBrush) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Everything the style draws a cell from, on the grid's own background.
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QString key = QStringLiteral("kx52b-cell:%1:%2x%3:%4:%5:%6:%7:%8")
                            .arg(cell.text)
                            .arg(cell.rect.width())
                            .arg(cell.rect.height())
                            .arg(int(cell.displayAlignment))
                            .arg(int(cell.state))
                            .arg(fontKey(cell.font))
                            .arg(cell.palette.cacheKey())
                            .arg(ratio);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = QPixmap(cell.rect.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(cell.palette.color(QPalette::Base));
        QPainter cellPainter(&picture);
        QStyleOptionViewItem atOrigin = option;
        atOrigin.rect.moveTopLeft({0, 0});
        QStyledItemDelegate::paint(&cellPainter, atOrigin, index);
        cellPainter.end();
        QPixmapCache::insert(key, picture);
    }
    painter->drawPixmap(cell.rect.topLeft(), picture);
}

} // namespace kx::log
