// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/paced_call.h"

namespace kx::display {

PacedCall::PacedCall(int intervalMs, std::function<void()> work, QObject *parent)
    : QObject(parent)
    , m_intervalMs(intervalMs)
    , m_work(std::move(work))
{
    // One timeout stands for one deferred run; pending() takes the timer being active as a request
    // waiting, and ran() stops it.
    m_rest.setSingleShot(true);
    // Calls of one interval that ran together end their rests together, in the order they ran.
    m_rest.setTimerType(Qt::PreciseTimer);
    connect(&m_rest, &QTimer::timeout, this, &PacedCall::run);
}

void PacedCall::request()
{
    if (pending())
        return;
    // With no run yet, the whole interval counts as past. For example, with a 50 ms interval and
    // the last run 20 ms ago, an unhurried request waits the remaining 30 ms.
    const qint64 since = m_sinceRun.isValid() ? m_sinceRun.elapsed() : m_intervalMs;
    if (since < m_intervalMs && m_hurried.hasExpired()) {
        m_rest.start(int(m_intervalMs - since));
        return;
    }
    // ran() clears this flag, so if the work runs before the queued call arrives, runQueued does
    // nothing.
    m_queued = true;
    QMetaObject::invokeMethod(this, &PacedCall::runQueued, Qt::QueuedConnection);
}

void PacedCall::ran()
{
    m_queued = false;
    m_rest.stop();
    m_sinceRun.start();
}

void PacedCall::hurry()
{
    // For one interval, request() skips the rest; a rest already waiting becomes a run on the next
    // pass.
    m_hurried.setRemainingTime(m_intervalMs);
    if (m_rest.isActive()) {
        m_rest.stop();
        request();
    }
}

void PacedCall::runIfPending()
{
    if (pending())
        run();
}

void PacedCall::run()
{
    ran();
    m_work();
}

void PacedCall::runQueued()
{
    if (m_queued)
        run();
}

} // namespace kx::display
