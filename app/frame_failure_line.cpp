// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/frame_failure_line.h"

#include "display/readout_name.h"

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
    m_last = message;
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

void FrameFailureLine::showLine()
{
    setText(fontMetrics().elidedText(m_line, Qt::ElideRight, contentsRect().width()));
}

} // namespace kx::app
