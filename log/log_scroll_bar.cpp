// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_scroll_bar.h"

#include <QStyle>
#include <QStyleOptionSlider>

#include <utility>

namespace kx::log {

LogScrollBar::LogScrollBar(QWidget *parent)
    : QScrollBar(Qt::Vertical, parent)
{
}

LogScrollBar::Look LogScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            value() == minimum(), value() == maximum()};
}

void LogScrollBar::sliderChange(SliderChange change)
{
    if (change == SliderOrientationChange || !m_drawn) {
        QScrollBar::sliderChange(change);
        return;
    }
    // The grid sets the range and then the value: the bar is held against what it shows once both
    // are set, on the event loop's next pass (the window paints after it). The value's change
    // reaches the accessibility bus and the grid at once, drawn or not.
    if (!std::exchange(m_checkQueued, true))
        QMetaObject::invokeMethod(this, &LogScrollBar::drawIfChanged, Qt::QueuedConnection);
}

void LogScrollBar::drawIfChanged()
{
    m_checkQueued = false;
    if (look() != *m_drawn)
        update();
}

void LogScrollBar::paintEvent(QPaintEvent *event)
{
    m_drawn = look();
    QScrollBar::paintEvent(event);
}

} // namespace kx::log
