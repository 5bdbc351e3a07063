// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_grid_cell_pictures.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>

namespace kx::log {

namespace {

// A grid shows a few columns in a few states; more looks than this mean the grid was resized or
// restyled many times, and the old keys are forgotten.
constexpr qsizetype kMostLooks = 256;

} // namespace

std::size_t qHash(const LogGridCellPictures::Look &look, std::size_t seed)
{
    // Hashes the same fields that `operator==` compares, so equal looks always hash alike.
    return qHashMulti(seed, look.size.width(), look.size.height(), look.alignment, look.state, look.palette,
                      look.ratio, look.font);
}

const QString &LogGridCellPictures::fontKey(const QFont &font) const
{
    // The grid's cells share one font: its key is worked out once.
    if (font != m_font || m_fontKey.isEmpty()) {
        m_font = font;
        m_fontKey = font.key();
    }
    return m_fontKey;
}

const QString &LogGridCellPictures::lookKey(const Look &look) const
{
    if (const auto found = m_lookKeys.constFind(look); found != m_lookKeys.cend())
        return *found;
    // The whole map is cleared at the limit rather than one entry evicted; the next look then
    // starts it afresh.
    if (m_lookKeys.size() >= kMostLooks)
        m_lookKeys.clear();
    // The key ends in a colon so the cell's text, appended in `paint`, forms the pixmap cache key.
    return *m_lookKeys.insert(look, QStringLiteral("kx52b-cell:%1x%2:%3:%4:%5:%6:%7:")
                                        .arg(look.size.width())
                                        .arg(look.size.height())
                                        .arg(look.alignment)
                                        .arg(look.state)
                                        .arg(look.font)
                                        .arg(look.palette)
                                        .arg(look.ratio));
}

bool LogGridCellPictures::seenBefore(std::size_t hash) const
{
    // One slot per hash modulo 1024, overwritten by whatever lands there: with hash 2049 in slot
    // 1, a second 2049 returns true, but a 1025 in between replaces it and 2049 then returns
    // false.
    std::size_t &slot = m_seen[hash % m_seen.size()];
    const bool seen = slot == hash;
    slot = hash;
    return seen;
}

void LogGridCellPictures::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
    const auto draw = [&](QPainter *on, const QStyleOptionViewItem &as) {
        style->drawControl(QStyle::CE_ItemViewItem, &as, on, cell.widget);
    };
    const Look look{cell.rect.size(),
                    int(cell.displayAlignment),
                    int(cell.state),
                    cell.palette.cacheKey(),
                    painter->device()->devicePixelRatioF(),
                    fontKey(cell.font)};
    // Short-circuiting means focused cells and cells with their own background brush never take a
    // slot in `m_seen`.
    if (cell.state & QStyle::State_HasFocus || cell.backgroundBrush.style() != Qt::NoBrush ||
        !seenBefore(qHash(cell.text, qHash(look)))) {
        draw(painter, cell);
        return;
    }
    const QString key = lookKey(look) + cell.text;
    QPixmap picture;
    // The pixmap cache may have dropped a picture since; it is then drawn again.
    if (!QPixmapCache::find(key, &picture)) {
        // Drawn on the grid's own background.
        picture = QPixmap(look.size * look.ratio);
        picture.setDevicePixelRatio(look.ratio);
        picture.fill(cell.palette.color(QPalette::Base));
        QPainter cellPainter(&picture);
        QStyleOptionViewItem atOrigin = cell;
        // Moved to the origin so the style draws into the picture's own top-left corner.
        atOrigin.rect.moveTopLeft({0, 0});
        draw(&cellPainter, atOrigin);
        // The painter is ended first so the picture is complete before it is cached.
        cellPainter.end();
        QPixmapCache::insert(key, picture);
    }
    painter->drawPixmap(cell.rect.topLeft(), picture);
}

} // namespace kx::log
