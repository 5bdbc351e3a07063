// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

namespace kx::display {

// Paints a window at most once an interval. Each paint of a window costs a round trip to the
// display server and a pass over every widget, whatever changed; a meter streaming twenty frames
// a second would pay it for every frame. Changes arriving within the interval after a paint are
// painted together at its end, so what is on screen is what the latest change says, at most an
// interval late. After a quiet interval the next change (a key, a click, a frame) paints at once.
class PaintPacer : public QObject {
public:
    PaintPacer(QWidget &window, int intervalMs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintNow();

    QWidget &m_window;
    int m_intervalMs;
    QElapsedTimer m_sincePaint;
    QTimer m_deferred;
};

} // namespace kx::display
