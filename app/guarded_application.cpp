// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/guarded_application.h"

#include <QMessageBox>

#include <exception>

namespace kx::app {

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    // The message is kept outside the try, so the box opens after the catch has ended and the
    // handler's stack has unwound.
    QString failure;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        failure = QString::fromLocal8Bit(error.what());
    } catch (...) {
        failure = QStringLiteral("An unexpected error occurred.");
    }
    // Returning false reports the event as not handled, and the loop goes on with the next one.
    QMessageBox::critical(activeWindow(), applicationDisplayName(), failure);
    return false;
}

} // namespace kx::app
