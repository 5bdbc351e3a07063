// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/state_directory.h"

#include <QDir>

namespace kx::log {

QString stateDirectory()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory rules ignore a relative path.
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/kx52b");
}

} // namespace kx::log
