// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

#include <array>
#include <cstddef>

namespace kx::log {

// The log grid's cells as the style draws them, a look seen again drawn once and then blitted: the
// cells of a log mostly repeat what others show (the coupling, the unit, the range mode, the time
// within a second), so a grid drawn anew draws few of its cells. A look seen for the first time
// (a record's number, mostly) is drawn as it is: keeping a picture of it would cost more than
// drawing it. The cell with the keyboard focus is drawn as it is, with its focus frame.
class LogGridCellPictures : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Everything the style draws a cell from except its text.
    struct Look {
        QSize size;
        int alignment = 0;
        int state = 0;
        qint64 palette = 0;
        qreal ratio = 1;
        QString font;
        bool operator==(const Look &) const = default;
    };

private:
    const QString &fontKey(const QFont &font) const;
    const QString &lookKey(const Look &look) const;
    bool seenBefore(std::size_t hash) const;

    mutable QFont m_font;
    mutable QString m_fontKey;
    mutable QHash<Look, QString> m_lookKeys;
    // The hashes of looks drawn lately, one a slot: a look found in its slot has been seen before.
    mutable std::array<std::size_t, 1024> m_seen{};
};

std::size_t qHash(const LogGridCellPictures::Look &look, std::size_t seed = 0);

} // namespace kx::log
