// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace kx::display {

// Runs a piece of drawing work (the chart's new points, the grid following the newest record) at
// most once an interval, however often it is asked for. The first request after a quiet interval
// runs on the event loop's next pass, ahead of the window's paint, so a frame and what it adds
// are painted together; requests within the interval run it once, at the interval's end, or
// sooner when the window's paint runs it first.
class PacedCall : public QObject {
public:
    PacedCall(int intervalMs, std::function<void()> work, QObject *parent);

    void request();
    // Asked for and not yet run.
    bool pending() const { return m_queued || m_rest.isActive(); }
    // The work runs now (by this or by other means): a pending request is dropped and the
    // interval starts again.
    void ran();
    // For the next interval, every request runs on the event loop's next pass, the one waiting
    // too: what the user does is answered at once, with what it sets off a moment later (a chart
    // laying out its new page).
    void hurry();
    // Runs the work now if it is asked for and not yet run.
    void runIfPending();

private:
    void run();
    void runQueued();

    int m_intervalMs;
    std::function<void()> m_work;
    QElapsedTimer m_sinceRun;
    QDeadlineTimer m_hurried; // expired unless hurried lately
    QTimer m_rest;
    bool m_queued = false;
};

} // namespace kx::display
