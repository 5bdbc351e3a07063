// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace kx::app {

// Frames that fail conversion are not errors the user must answer: a meter sends them several
// times a second while its display shows no digits. One line of the window says how many failed
// and why the last one did, instead of a box per frame. A line longer than its place ends in an
// ellipsis; the tooltip and the accessible name carry all of it.
class FrameFailureLine : public QLabel {
public:
    explicit FrameFailureLine(QWidget *parent);

    void report(const QString &message);
    // The whole line, however much of it fits.
    const QString &line() const { return m_line; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showLine();
    bool fitsWithRoomToSpare();

    long long m_count = 0;
    QString m_last;
    QString m_line;
    // The last message's width in the line's font; -1 when not measured since it or the font
    // changed.
    int m_lastWidth = -1;
};

} // namespace kx::app
