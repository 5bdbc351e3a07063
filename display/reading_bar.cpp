// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/reading_bar.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

namespace kx::display {

ReadingBar::ReadingBar(QWidget *parent)
    : QProgressBar(parent)
{
    // Set before the first polish as well; event() sets it again once the style has polished the
    // bar.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool ReadingBar::event(QEvent *event)
{
    const bool handled = QProgressBar::event(event);
    // The style takes a progress bar for one that lets its background show; this one covers it.
    if (event->type() == QEvent::Polish)
        setAttribute(Qt::WA_OpaquePaintEvent);
    return handled;
}

QPixmap ReadingBar::drawPosition(int position) const
{
    // The picture is in device pixels. A 100 x 20 bar at ratio 2 gets 200 x 40 pixels, which the
    // ratio maps back to 100 x 20 in drawing.
    QPixmap picture(m_look.size * m_look.ratio);
    picture.setDevicePixelRatio(m_look.ratio);
    const QWidget *behind = parentWidget();
    // A new pixmap's pixels are undefined, so it is filled with the background behind the bar; any
    // part the style leaves unpainted shows that background.
    picture.fill(behind ? behind->palette().color(behind->backgroundRole()) : palette().color(QPalette::Window));
    QPainter painter(&picture);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    // Only the position differs from the bar's own state, so the bar can draw any of its
    // positions.
    option.progress = position;
    style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
    return picture;
}

void ReadingBar::paintEvent(QPaintEvent *)
{
    // A change of range, size, pixel ratio or activation drops every kept picture; each position
    // is drawn again on first use.
    const Look look{minimum(), maximum(), size(), devicePixelRatioF(), isActiveWindow()};
    if (look != m_look) {
        m_look = look;
        m_pictures.clear();
    }
    // operator[] inserts a null pixmap for an unseen value, which is drawn once and then kept.
    QPixmap &picture = m_pictures[value()];
    if (picture.isNull())
        picture = drawPosition(value());
    QPainter(this).drawPixmap(0, 0, picture);
}

void ReadingBar::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
        // These change how the style draws without changing Look, so the pictures are dropped here
        // instead.
        m_pictures.clear();
        break;
    default:
        break;
    }
    QProgressBar::changeEvent(event);
}

} // namespace kx::display
