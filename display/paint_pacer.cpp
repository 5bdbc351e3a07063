// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/paint_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <QWidget>

namespace kx::display {

PaintPacer::PaintPacer(QWidget &window, int intervalMs)
    : QObject(&window)
    , m_window(window)
    , m_paint(intervalMs, [this] { paint(); }, this)
{
    window.installEventFilter(this);
}

bool PaintPacer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_window || event->type() != QEvent::UpdateRequest || m_painting)
        return false;
    // The toolkit keeps the changed regions and asks no more until it has painted: the paint
    // asked for here takes all of them.
    m_paint.request();
    return true;
}

void PaintPacer::paint()
{
    const QScopedValueRollback painting(m_painting, true);
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&m_window, &request);
}

} // namespace kx::display
