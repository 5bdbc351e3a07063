// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/steady_label.h"

#include <QEvent>
#include <QPainter>

#include <utility>

namespace kx::display {

SteadyLabel::SteadyLabel(QString widest, QWidget *parent)
    : QLabel(parent)
    , m_widest(std::move(widest))
{
    setTextFormat(Qt::PlainText);
    m_shaped.setTextFormat(Qt::PlainText);
    m_shaped.setPerformanceHint(QStaticText::AggressiveCaching);
    fitFont();
}

void SteadyLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fitFont();
        m_shaped.setText({});
    }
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

void SteadyLabel::paintEvent(QPaintEvent *)
{
    if (m_shaped.text() != text()) {
        m_shaped.setText(text());
        m_shaped.prepare(QTransform(), font());
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    // Drawn as the label draws it: at the left, in the middle of its height.
    const QRect area = contentsRect();
    painter.drawStaticText(QPointF(area.left(), area.top() + (area.height() - m_shaped.size().height()) / 2), m_shaped);
}

} // namespace kx::display
