// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/paint_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace kx::display {

PaintPacer::PaintPacer(QWidget &window, int intervalMs)
    : QObject(&window)
    , m_window(window)
    , m_intervalMs(intervalMs)
{
    m_deferred.setSingleShot(true);
    connect(&m_deferred, &QTimer::timeout, this, &PaintPacer::paintNow);
    window.installEventFilter(this);
}

bool PaintPacer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_window || event->type() != QEvent::UpdateRequest)
        return false;
    if (!m_sincePaint.isValid() || m_sincePaint.elapsed() >= m_intervalMs) {
        m_sincePaint.start();
        m_deferred.stop();
        return false;
    }
    // The toolkit keeps the changed regions and asks no more until it has painted: the paint at
    // the interval's end takes all of them.
    if (!m_deferred.isActive())
        m_deferred.start(int(m_intervalMs - m_sincePaint.elapsed()));
    return true;
}

void PaintPacer::paintNow()
{
    // The interval is over: the request goes through.
    m_sincePaint.invalidate();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&m_window, &request);
}

} // namespace kx::display
