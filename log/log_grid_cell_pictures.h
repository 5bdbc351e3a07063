// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>
#include <QStyledItemDelegate>

namespace kx::log {

// The log grid's cells as the style draws them, each look drawn once and then blitted: the cells
// of a log mostly repeat what others show (the coupling, the unit, the range mode, the time within
// a second), so a grid drawn anew draws few of its cells. The cell with the keyboard focus is drawn
// as it is, with its focus frame.
class LogGridCellPictures : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const QString &fontKey(const QFont &font) const;

    mutable QFont m_font;
    mutable QString m_fontKey;
};

} // namespace kx::log
