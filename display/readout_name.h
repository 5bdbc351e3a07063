// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace kx::display {

// A control that shows something that changes reads as what it is and what it shows in one name
// ("MAX 9472.4 °C"), so a screen reader never says the one without the other. Each change of a
// name is announced on the accessibility bus, so an unchanged name is not set again.
void setReadoutName(QWidget &control, const QString &what, const QString &shown);

} // namespace kx::display
