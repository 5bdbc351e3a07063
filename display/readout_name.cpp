// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/readout_name.h"

#include <QWidget>

namespace kx::display {

void setReadoutName(QWidget &control, const QString &what, const QString &shown)
{
    // An empty part leaves no stray space: ("MAX", "") gives "MAX", ("", "9.1") gives "9.1", and
    // otherwise "MAX 9.1".
    const QString name = shown.isEmpty() ? what : what.isEmpty() ? shown : what + QLatin1Char(' ') + shown;
    if (control.accessibleName() != name)
        control.setAccessibleName(name);
}

} // namespace kx::display
