// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/steady_label.h"

#include <QEvent>

#include <utility>

namespace kx::display {

SteadyLabel::SteadyLabel(QString widest, QWidget *parent)
    : QLabel(parent)
    , m_widest(std::move(widest))
{
    setTextFormat(Qt::PlainText);
    fitFont();
}

void SteadyLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitFont();
}

void SteadyLabel::fitFont()
{
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    // A line higher than the text: placed in the middle of a cell, its text falls on the same
    // pixel row as a label's that fills the cell, whether the room left is even or odd.
    setFixedSize(metrics.horizontalAdvance(m_widest) + margins.left() + margins.right(),
                 metrics.height() + 1 + margins.top() + margins.bottom());
}

} // namespace kx::display
