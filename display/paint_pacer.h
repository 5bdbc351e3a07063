// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/paced_call.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace kx::display {

// Paints a window at most once an interval. Each paint of a window costs a round trip to the
// display server and a pass over every widget, whatever changed; a meter streaming twenty frames
// a second would pay it for every frame. Changes arriving within the interval after a paint are
// painted together at its end, so what is on screen is what the latest change says, at most an
// interval late. After a quiet interval the next change (a key, a click, a frame) is painted
// within a few passes of the event loop, behind the work it queued (the chart placing its new
// points, the grid following its new record), so that all of it is in one picture. What the user
// does with the keyboard or the mouse in the window is painted as soon, whatever is left of the
// interval: a key typed or a button pressed while a meter streams shows at once.
class PaintPacer : public QObject {
public:
    PaintPacer(QWidget &window, int intervalMs);

    // Drawing work that keeps its own pace (the chart's new points, the grid following its newest
    // record): what it has waiting is done before each paint, which then waits a pass for what the
    // work queued, so that a picture shows the frames and what they added together.
    void drawBeforePainting(PacedCall &work);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paint();
    void paintNow();
    bool isUserInputToWindow(QObject *receiver, const QEvent &event) const;

    QWidget &m_window;
    std::vector<QPointer<PacedCall>> m_drawingFirst;
    PacedCall m_paint;
    bool m_painting = false;
};

} // namespace kx::display
