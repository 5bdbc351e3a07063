// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/frame_failure_line.h"

#include "display/readout_name.h"

#include <QEvent>
#include <QFontMetrics>

namespace kx::app {

FrameFailureLine::FrameFailureLine(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("FrameFailures"));
    setAccessibleName(QStringLiteral("Frames not decoded"));
    setTextFormat(Qt::PlainText);
    // The count changes with every frame not decoded: the line fills its own background, so
    // nothing behind it is drawn again.
    setAutoFillBackground(true);
    hide();
}

void FrameFailureLine::report(const QString &message)
{
    ++m_count;
    if (message != m_last) {
        m_last = message;
        m_lastWidth = -1;
    }
    m_line = m_count == 1 ? QStringLiteral("1 frame not decoded: %1").arg(m_last)
                          : QStringLiteral("%1 frames not decoded, the last: %2").arg(m_count).arg(m_last);
    showLine();
    if (toolTip() != m_line)
        setToolTip(m_line);
    display::setReadoutName(*this, {}, m_line);
    show();
}

void FrameFailureLine::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    showLine();
}

void FrameFailureLine::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_lastWidth = -1;
        showLine();
    }
}

// Eliding lays the whole line out again at every frame that fails, some ten a second. Mostly the
// line fits: its words and count are measured glyph by glyph and the message once, and a line that
// fits with room to spare for what joining them may change is shown as it is.
bool FrameFailureLine::fitsWithRoomToSpare()
{
    const QFontMetrics metrics = fontMetrics();
    if (m_lastWidth < 0)
        m_lastWidth = metrics.horizontalAdvance(m_last);
    int width = m_lastWidth;
    for (qsizetype i = 0, words = m_line.size() - m_last.size(); i < words; ++i)
        width += metrics.horizontalAdvance(m_line[i]);
    return width + metrics.maxWidth() <= contentsRect().width();
}

void FrameFailureLine::showLine()
{
    setText(fitsWithRoomToSpare() ? m_line : fontMetrics().elidedText(m_line, Qt::ElideRight, contentsRect().width()));
}

} // namespace kx::app
