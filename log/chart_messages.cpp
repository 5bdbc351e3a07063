// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/chart_messages.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace kx::log {

// The box is parented to m_parent, titled with the application name, and blocks until the user
// closes it.
void ChartMessageBoxes::information(const QString &text)
{
    QMessageBox::information(m_parent, QCoreApplication::applicationName(), text);
}

// The same as information, but with the critical icon.
void ChartMessageBoxes::error(const QString &text)
{
    QMessageBox::critical(m_parent, QCoreApplication::applicationName(), text);
}

} // namespace kx::log
