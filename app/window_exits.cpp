// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "app/window_messages.h"
#include "log/log_table.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSessionManager>

namespace kx::app {

// Every way out asks first when readings were logged since the last save: the menu's "Exit", the
// panel "Exit", the button "EXIT", the close box and the end of the desktop session.
bool TFCOMM::askBeforeDiscarding()
{
    return m_logFiles->askBeforeDiscarding();
}

// While long work holds the log (a save, an export, an open, a report) the run does not end: the
// work reads the log and writes its target, and ending under it would lose the one or cut the other.
// The user is told to wait or cancel it.
bool TFCOMM::refusedWhileHeld()
{
    if (!m_T38BDB->isHeld())
        return false;
    m_messages->information(m_T38BDB->heldStatus().error);
    return true;
}

void TFCOMM::BtExit1Click()
{
    if (refusedWhileHeld() || !askBeforeDiscarding())
        return;
    endRun();
}

// A normal end closes the log, which removes its recovery file; only a run that did not end so
// leaves its readings to be offered at the next start.
void TFCOMM::endRun()
{
    m_ending = true;
    m_T38BDB->close();
    close();
    QApplication::quit();
}

void TFCOMM::closeEvent(QCloseEvent *event)
{
    if (!m_ending) {
        if (refusedWhileHeld()) {
            event->ignore();
            return;
        }
        // The desktop session may have asked already, with nothing logged since.
        const bool answered = m_answeredAtCount == m_T38BDB->count();
        if (!answered && !askBeforeDiscarding()) {
            event->ignore();
            return;
        }
        m_ending = true;
        m_T38BDB->close();
    }
    event->accept();
}

void TFCOMM::commitData(QSessionManager &manager)
{
    if (m_ending || !m_T38BDB->hasUnsavedRecords())
        return;
    // Without a chance to ask, the session may end: the readings stay in the recovery file and
    // are offered at the next start.
    if (!manager.allowsInteraction())
        return;
    if (!askBeforeDiscarding()) {
        manager.cancel();
        return;
    }
    m_answeredAtCount = m_T38BDB->count();
    manager.release();
}

} // namespace kx::app
