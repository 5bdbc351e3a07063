// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/paint_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <QWidget>

#include <algorithm>
#include <array>

namespace kx::display {

namespace {

constexpr std::array kUserInput{
    QEvent::KeyPress,          QEvent::KeyRelease,         QEvent::ShortcutOverride, QEvent::InputMethod,
    QEvent::MouseButtonPress,  QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
    QEvent::MouseMove,         QEvent::Wheel,              QEvent::Enter,            QEvent::Leave,
};

} // namespace

PaintPacer::PaintPacer(QWidget &window, int intervalMs)
    : QObject(&window)
    , m_window(window)
    , m_paint(intervalMs, [this] { paint(); }, this)
{
    // Watched for the whole application: the user's input reaches the control under the mouse or
    // with the focus, not the window.
    QCoreApplication::instance()->installEventFilter(this);
}

bool PaintPacer::isUserInputToWindow(QObject *receiver, const QEvent &event) const
{
    return std::find(kUserInput.begin(), kUserInput.end(), event.type()) != kUserInput.end() &&
           receiver->isWidgetType() && static_cast<QWidget *>(receiver)->window() == &m_window;
}

bool PaintPacer::eventFilter(QObject *watched, QEvent *event)
{
    if (isUserInputToWindow(watched, *event)) {
        m_paint.hurry();
        return false;
    }
    if (watched != &m_window || event->type() != QEvent::UpdateRequest || m_painting)
        return false;
    // The toolkit keeps the changed regions and asks no more until it has painted: the paint
    // asked for here takes all of them.
    m_paint.request();
    return true;
}

void PaintPacer::drawBeforePainting(PacedCall &work)
{
    m_drawingFirst.emplace_back(&work);
}

void PaintPacer::paint()
{
    for (const QPointer<PacedCall> &work : m_drawingFirst)
        if (work)
            work->runIfPending();
    // What that work queued comes first (the chart places its new points a pass later), and so
    // does what it queued when its own time came just before.
    QMetaObject::invokeMethod(this, &PaintPacer::paintNow, Qt::QueuedConnection);
}

void PaintPacer::paintNow()
{
    const QScopedValueRollback painting(m_painting, true);
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&m_window, &request);
}

} // namespace kx::display
